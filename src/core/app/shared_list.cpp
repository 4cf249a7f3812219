/*
 * One mutex guards the vector, so appends, clears and counts from different threads never overlap;
 * snapshot copies under the lock.
 */
#include "core/app/shared_list.h"

namespace ambrelo::app {

void SharedList::append(std::string item) {
    std::lock_guard lock(m_mutex);
    m_items.push_back(std::move(item));
}

void SharedList::clear() {
    std::lock_guard lock(m_mutex);
    m_items.clear();
}

std::vector<std::string> SharedList::snapshot() const {
    std::lock_guard lock(m_mutex);
    return m_items;
}

std::size_t SharedList::size() const {
    std::lock_guard lock(m_mutex);
    return m_items.size();
}

}  // namespace ambrelo::app
