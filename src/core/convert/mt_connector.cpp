/*
 * Runs two handlers on one worker thread, in the order CallThread and CallBackThread queue them;
 * the queue, stop flag and thread id share one mutex. Any call starts the thread if needed, and
 * EndThread lets it finish every queued call before joining.
 */
#include "core/convert/mt_connector.h"

#include <atomic>

namespace ambrelo::convert {

namespace {

std::uint32_t nextThreadId() {
    static std::atomic<std::uint32_t> counter{0};
    // Process-wide and starting at 1, so 0 can mean no thread.
    return ++counter;
}

}  // namespace

MTConnector::MTConnector(Handler threadCallUs, Handler threadCallBackUs)
    : m_threadCallUs(std::move(threadCallUs)), m_threadCallBackUs(std::move(threadCallBackUs)) {}

MTConnector::~MTConnector() { EndThread(); }

std::uint32_t MTConnector::ThreadId() const {
    std::lock_guard lock(m_mutex);
    return m_threadId;
}

bool MTConnector::IsRunning() const { return m_thread.joinable(); }

void MTConnector::StartThread() {
    if (m_thread.joinable()) return;
    {
        std::lock_guard lock(m_mutex);
        m_stopping = false;
        // Reset before the thread exists, so run never sees a stop flag left by EndThread.
        m_threadId = nextThreadId();
    }
    m_thread = std::thread(&MTConnector::run, this);
}

void MTConnector::EndThread() {
    if (!m_thread.joinable()) return;
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_wake.notify_all();
    m_thread.join();
    std::lock_guard lock(m_mutex);
    m_threadId = 0;
}

void MTConnector::CallThread(std::int32_t Reason, std::int32_t Message) {
    enqueue({false, Reason, Message});
}

void MTConnector::CallBackThread(std::int32_t Reason, std::int32_t Message) {
    enqueue({true, Reason, Message});
}

void MTConnector::enqueue(Call call) {
    StartThread();
    {
        std::lock_guard lock(m_mutex);
        m_calls.push_back(call);
    }
    m_wake.notify_all();
}

void MTConnector::run() {
    for (;;) {
        Call call{};
        {
            std::unique_lock lock(m_mutex);
            m_wake.wait(lock, [this] { return m_stopping || !m_calls.empty(); });
            // The queue can only be empty here when stopping, so EndThread's join waits for the
            // queue to drain.
            if (m_calls.empty()) return;  // stopping, and every queued call ran
            call = m_calls.front();
            m_calls.pop_front();
        }
        const Handler& handler = call.callBack ? m_threadCallBackUs : m_threadCallUs;
        // Runs outside the lock, so a handler may queue further calls.
        if (handler) handler(call.reason, call.message);
    }
}

}  // namespace ambrelo::convert
