#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <thread>
#include <vector>

#include "core/convert/batch.h"
#include "core/convert/intake.h"
#include "core/convert/mt_connector.h"

using namespace ambrelo::convert;

TEST(MTConnector, CallsRunOnTheWorkerInOrder) {
    std::mutex mutex;
    std::vector<std::pair<int, int>> calls;
    std::thread::id worker;
    MTConnector connector([&](std::int32_t reason, std::int32_t message) {
        std::lock_guard lock(mutex);
        worker = std::this_thread::get_id();
        calls.emplace_back(reason, message);
    });
    EXPECT_EQ(connector.ThreadId(), 0U);
    connector.StartThread();
    EXPECT_NE(connector.ThreadId(), 0U);
    connector.CallThread(0, 0);
    connector.CallThread(3, 7);
    connector.EndThread();  // runs what was queued, then stops
    EXPECT_FALSE(connector.IsRunning());
    EXPECT_EQ(calls, (std::vector<std::pair<int, int>>{{0, 0}, {3, 7}}));
    EXPECT_NE(worker, std::this_thread::get_id());
}

TEST(MTConnector, CallBackGoesToItsOwnHandler) {
    std::atomic<int> calls{0};
    std::atomic<int> callBacks{0};
    {
        MTConnector connector([&](std::int32_t, std::int32_t) { ++calls; },
                              [&](std::int32_t reason, std::int32_t) { callBacks += reason; });
        connector.CallBackThread(5, 0);  // starts the thread itself
    }  // the destructor waits for the call
    EXPECT_EQ(calls.load(), 0);
    EXPECT_EQ(callBacks.load(), 5);
}

TEST(MTConnector, RestartAfterEndRunsFreshCalls) {
    std::atomic<int> calls{0};
    MTConnector connector([&](std::int32_t, std::int32_t) { ++calls; });
    for (int round = 0; round < 3; ++round) {
        connector.EndThread();
        connector.StartThread();
        connector.CallThread(0, 0);
    }
    connector.EndThread();
    EXPECT_EQ(calls.load(), 3);
}

// The handler blocks until released (at most 10 s): a call that waited for
// it would come back with the handler finished, and off the worker thread.
TEST(MTConnector, CallReturnsWhileTheWorkerIsBusy) {
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    std::atomic<bool> started{false};
    std::atomic<bool> finished{false};
    std::atomic<int> calls{0};
    std::thread::id handlerThread;
    MTConnector connector([&](std::int32_t, std::int32_t) {
        handlerThread = std::this_thread::get_id();
        ++calls;
        started = true;
        released.wait_for(std::chrono::seconds(10));
        finished = true;
    });
    connector.CallThread(0, 0);
    EXPECT_FALSE(finished.load());  // came back before the handler did
    while (!started) std::this_thread::yield();
    EXPECT_FALSE(finished.load());  // still blocked: the call did not wait for it
    release.set_value();
    connector.EndThread();
    EXPECT_TRUE(finished.load());
    EXPECT_EQ(calls.load(), 1);
    EXPECT_NE(handlerThread, std::this_thread::get_id());
}

TEST(MTConnector, OnlyReasonZeroRunsTheBatch) {
    ambrelo::app::AppState state;
    std::atomic<int> ended{0};
    BatchCallbacks callbacks;
    callbacks.ended = [&](const BatchSummary&) { ++ended; };
    EXPECT_FALSE(MTC_ThreadCallUs(1, 0, state, callbacks));
    EXPECT_EQ(ended.load(), 0);
    state.IsBusy = true;
    EXPECT_TRUE(MTC_ThreadCallUs(0, 0, state, callbacks));  // empty queue: ends at once
    EXPECT_EQ(ended.load(), 1);
    EXPECT_FALSE(state.IsBusy.load());
}

TEST(MTConnector, StartBatchRefusesWhileBusy) {
    ambrelo::app::AppState state;
    std::atomic<int> calls{0};
    MTConnector connector([&](std::int32_t, std::int32_t) { ++calls; });
    state.IsBusy = true;
    EXPECT_FALSE(StartBatch(state, connector, true));
    state.IsBusy = false;
    EXPECT_TRUE(StartBatch(state, connector, true));
    EXPECT_TRUE(state.IsBusy.load());  // claimed before the call; the batch clears it
    connector.EndThread();
    EXPECT_EQ(calls.load(), 1);
}
