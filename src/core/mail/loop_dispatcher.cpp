/*
 * Runs posted work on the owning thread under one mutex. post appends and wakes one waiter.
 * runPending drains the queue without blocking. runUntil blocks on the condition variable until
 * work arrives, the predicate holds or the deadline passes.
 */
#include "core/mail/loop_dispatcher.h"

namespace ambrelo::mail {

void LoopDispatcher::post(std::function<void()> work) {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_work.push_back(std::move(work));
    }
    m_wake.notify_one();
}

void LoopDispatcher::runPending() {
    for (;;) {
        std::function<void()> work;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            if (m_work.empty()) return;
            work = std::move(m_work.front());
            m_work.pop_front();
        }
        // Runs outside the lock, so work may post more work without deadlocking; the same loop
        // then picks that work up.
        work();
    }
}

bool LoopDispatcher::runUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!done()) {
        std::function<void()> work;
        {
            std::unique_lock<std::mutex> lock(m_mutex);
            // wait_until with a predicate returns false only if the deadline passes with the queue
            // still empty. The answer then comes from done() itself, so a condition met without
            // posted work still gives true.
            if (!m_wake.wait_until(lock, deadline, [this] { return !m_work.empty(); })) return done();
            work = std::move(m_work.front());
            m_work.pop_front();
        }
        work();
    }
    return true;
}

}  // namespace ambrelo::mail
