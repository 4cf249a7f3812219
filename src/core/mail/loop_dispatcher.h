#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>

#include "core/mail/dispatcher.h"

namespace ambrelo::mail {

// A plain event loop for the thread that owns it: `post` from anywhere,
// `runUntil` on the owning thread runs the posted work in order.
class LoopDispatcher : public Dispatcher {
public:
    void post(std::function<void()> work) override;

    // Runs posted work until `done()` holds or the time is up; returns done().
    bool runUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout);

    // Runs what is already posted, without waiting.
    void runPending();

private:
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<std::function<void()>> m_work;
};

}  // namespace ambrelo::mail
