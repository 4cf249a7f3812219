#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <utility>

namespace ambrelo::convert {

// One worker thread that runs calls on request, in order.
//
// Thread contract: StartThread, EndThread, CallThread and CallBackThread are
// called from one controlling thread (the user-interface thread). The
// handlers given at construction run on the worker thread; the GUI's handler
// runs Traiter and reports to the user-interface thread through queued
// signals only. EndThread waits for the call in progress to finish, so a
// handler must never wait on the controlling thread.
class MTConnector {
public:
    using Handler = std::function<void(std::int32_t Reason, std::int32_t Message)>;

    // `threadCallUs` receives every CallThread; `threadCallBackUs` every
    // CallBackThread (the program makes none). Starts no thread.
    explicit MTConnector(Handler threadCallUs, Handler threadCallBackUs = {});
    ~MTConnector();  // ends the thread, waiting for the current call

    MTConnector(const MTConnector&) = delete;
    MTConnector& operator=(const MTConnector&) = delete;

    // Identifier of the running worker (0 when none runs).
    std::uint32_t ThreadId() const;
    bool IsRunning() const;

    // Starts a worker thread if none runs.
    void StartThread();
    // Lets the worker finish the queued calls, then stops and joins it.
    void EndThread();
    // Queues a call and returns at once; the worker then raises ThreadCallUs.
    // A call with no running thread starts one first.
    void CallThread(std::int32_t Reason, std::int32_t Message);
    // Queues a call-back: the worker raises ThreadCallBackUs.
    void CallBackThread(std::int32_t Reason, std::int32_t Message);

private:
    struct Call {
        bool callBack;
        std::int32_t reason;
        std::int32_t message;
    };
    void enqueue(Call call);
    void run();

    Handler m_threadCallUs;
    Handler m_threadCallBackUs;
    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<Call> m_calls;
    bool m_stopping = false;
    std::uint32_t m_threadId = 0;
    std::thread m_thread;
};

}  // namespace ambrelo::convert
