/*
 * Bounds decoder memory across threads with one byte count under a mutex. reserve blocks on a
 * condition variable until the bytes fit, while tryReserve returns an empty Reservation instead.
 * Each Reservation gives its bytes back when released or destroyed, which wakes every waiter.
 */
#include "core/convert/decode_budget.h"

#include <algorithm>
#include <utility>

#include "core/convert/image_engine.h"

namespace ambrelo::convert {

DecodeBudget::Reservation::Reservation(Reservation&& other) noexcept
    : m_budget(std::exchange(other.m_budget, nullptr)), m_bytes(std::exchange(other.m_bytes, 0)) {}

DecodeBudget::Reservation& DecodeBudget::Reservation::operator=(Reservation&& other) noexcept {
    if (this != &other) {
        // The bytes this reservation already holds go back first, so assigning over a held
        // reservation does not lose them from the budget.
        release();
        m_budget = std::exchange(other.m_budget, nullptr);
        m_bytes = std::exchange(other.m_bytes, 0);
    }
    return *this;
}

DecodeBudget::Reservation::~Reservation() { release(); }

void DecodeBudget::Reservation::release() {
    if (m_budget) m_budget->giveBack(m_bytes);
    // Clearing after giveBack makes a second release, or the destructor after a release, do
    // nothing.
    m_budget = nullptr;
    m_bytes = 0;
}

DecodeBudget& DecodeBudget::process() {
    // A function-local static is built once, on the first call, with thread-safe initialisation.
    static DecodeBudget budget;
    return budget;
}

namespace {

Error tooLarge(std::uint64_t bytes) {
    return makeError(kEngineImageTooLarge,
                     "image trop grande : son décodage demanderait " + std::to_string(bytes >> 20) + " Mo de mémoire");
}

}  // namespace

Result<DecodeBudget::Reservation> DecodeBudget::reserve(std::uint64_t bytes) {
    // Checked before locking: a request above the whole total could never fit and would wait
    // forever.
    if (bytes > m_total) return tooLarge(bytes);
    std::unique_lock lock(m_mutex);
    // The predicate is rechecked on each wake: with a total of 880 MiB and 600 MiB used, a 300 MiB
    // request waits until at least 20 MiB come back.
    m_freed.wait(lock, [&] { return m_used + bytes <= m_total; });
    m_used += bytes;
    return Reservation(this, bytes);
}

Result<DecodeBudget::Reservation> DecodeBudget::tryReserve(std::uint64_t bytes) {
    if (bytes > m_total) return tooLarge(bytes);
    std::lock_guard lock(m_mutex);
    // Not fitting is not an error: the result holds an empty Reservation whose held() is false.
    if (m_used + bytes > m_total) return Reservation();
    m_used += bytes;
    return Reservation(this, bytes);
}

void DecodeBudget::waitForRoom(std::uint64_t bytes) {
    std::unique_lock lock(m_mutex);
    // The request is capped at the total, so an oversized one waits only until nothing is in use.
    m_freed.wait(lock, [&] { return m_used + std::min(bytes, m_total) <= m_total; });
}

std::uint64_t DecodeBudget::inUse() const {
    std::lock_guard lock(m_mutex);
    return m_used;
}

void DecodeBudget::giveBack(std::uint64_t bytes) {
    {
        std::lock_guard lock(m_mutex);
        m_used -= bytes;
    }
    // Every waiter is woken because the freed bytes may satisfy several smaller requests at once.
    m_freed.notify_all();
}

}  // namespace ambrelo::convert
