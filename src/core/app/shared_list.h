#pragma once

#include <mutex>
#include <string>
#include <vector>

namespace ambrelo::app {

// A list of paths that the worker thread appends to while the user-interface
// thread may read it: every access takes the lock, readers get a copy.
class SharedList {
public:
    void append(std::string item);
    void clear();
    std::vector<std::string> snapshot() const;
    std::size_t size() const;

private:
    mutable std::mutex m_mutex;
    std::vector<std::string> m_items;
};

}  // namespace ambrelo::app
