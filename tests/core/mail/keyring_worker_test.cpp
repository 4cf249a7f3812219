/*
 * Tests KeyringWorker, which runs secret store calls away from the caller and hands each answer
 * back through a LoopDispatcher on the caller's thread. The tests run the loop with runUntil until
 * the answers arrive. One test uses a store that blocks inside lookup, to check that destroying
 * the worker neither waits for a hung call nor delivers its answer.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

#include "core/mail/keyring_worker.h"
#include "core/mail/loop_dispatcher.h"
#include "core/mail/secret_store_memory.h"

namespace ambrelo::mail {
namespace {

using namespace std::chrono_literals;

// A keyring that does not answer until the test lets it.
class StallingStore : public MemorySecretStore {
public:
    // Marks the call as entered and wakes waitEntered, then blocks until release before answering
    // from the memory store.
    Result<std::optional<std::string>> lookup(const SecretKey& key) override {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_entered = true;
        m_changed.notify_all();
        m_changed.wait(lock, [this] { return m_released; });
        return MemorySecretStore::lookup(key);
    }
    // Blocks until a lookup has started, so the test knows the call is in progress.
    void waitEntered() {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_changed.wait(lock, [this] { return m_entered; });
    }
    void release() {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_released = true;
        m_changed.notify_all();
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_entered = false;
    bool m_released = false;
};

// Two requests are pending before the loop runs. Their callbacks run in request order on the
// calling thread, and pending then drops to zero.
TEST(KeyringWorker, AnswersComeBackInOrderOnTheCallersLoop) {
    auto store = std::make_shared<MemorySecretStore>();
    LoopDispatcher loop;
    KeyringWorker worker(store, loop);
    const SecretKey key{"smtp.x", "anne"};
    const auto caller = std::this_thread::get_id();
    std::vector<std::string> answers;

    worker.store(key, "pw", [&](const Result<void>& stored) {
        EXPECT_TRUE(stored);
        EXPECT_EQ(std::this_thread::get_id(), caller);
        answers.push_back("stored");
    });
    worker.lookup(key, [&](const Result<std::optional<std::string>>& found) {
        ASSERT_TRUE(found);
        answers.push_back(found->value_or("<none>"));
    });
    EXPECT_EQ(worker.pending(), 2u);
    ASSERT_TRUE(loop.runUntil([&] { return answers.size() == 2; }, 10s));
    EXPECT_EQ(answers, (std::vector<std::string>{"stored", "pw"}));
    EXPECT_EQ(worker.pending(), 0u);
}

TEST(KeyringWorker, UnavailableKeyringIsReportedNotThrown) {
    auto store = std::make_shared<MemorySecretStore>();
    store->setAvailable(false);
    LoopDispatcher loop;
    KeyringWorker worker(store, loop);
    int code = 0;
    worker.lookup(SecretKey{"s", "u"}, [&](const Result<std::optional<std::string>>& found) {
        // -1 marks an unexpected success. code stays 0 until the callback runs, and the callback
        // setting it is what ends runUntil.
        code = found ? -1 : found.error().code;
    });
    ASSERT_TRUE(loop.runUntil([&] { return code != 0; }, 10s));
    EXPECT_EQ(code, kSecretStoreUnavailable);
}

// A hung keyring holds neither the caller nor the worker's destruction, and
// its late answer reaches nobody.
TEST(KeyringWorker, DestructionDoesNotWaitForAHungCall) {
    // Shared ownership keeps the store alive after the worker is gone, so the released lookup can
    // still return.
    auto store = std::make_shared<StallingStore>();
    LoopDispatcher loop;
    bool answered = false;
    {
        KeyringWorker worker(store, loop);
        worker.lookup(SecretKey{"s", "u"}, [&](const auto&) { answered = true; });
        store->waitEntered();
        EXPECT_EQ(worker.pending(), 1u);
    }
    store->release();
    // Runs the loop for the full 200 ms, so any late answer would have had time to be delivered.
    loop.runUntil([] { return false; }, 200ms);
    EXPECT_FALSE(answered);
}

}  // namespace
}  // namespace ambrelo::mail
