#include "core/mail/keyring_worker.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <utility>

namespace ambrelo::mail {

// What the thread and the object share; the thread keeps it alive after the
// object is gone.
struct KeyringWorker::Shared {
    std::mutex mutex;
    std::condition_variable wake;
    // Each job asks the keyring and returns the answer's hand-back.
    std::deque<std::function<std::function<void()>(SecretStore&)>> jobs;
    std::shared_ptr<SecretStore> store;
    Dispatcher* dispatcher = nullptr;  // null once the object is gone
    bool started = false;
    std::size_t pending = 0;  // user-interface thread only

    void run() {
        for (;;) {
            std::function<std::function<void()>(SecretStore&)> job;
            {
                std::unique_lock<std::mutex> lock(mutex);
                wake.wait(lock, [this] { return dispatcher == nullptr || !jobs.empty(); });
                if (dispatcher == nullptr) return;
                job = std::move(jobs.front());
                jobs.pop_front();
            }
            std::function<void()> handBack = job(*store);
            // Posting under the lock: once the object's destructor has taken
            // it, nothing reaches the dispatcher any more.
            std::lock_guard<std::mutex> lock(mutex);
            if (dispatcher == nullptr) return;
            dispatcher->post(std::move(handBack));
        }
    }
};

KeyringWorker::KeyringWorker(std::shared_ptr<SecretStore> store, Dispatcher& dispatcher)
    : m_shared(std::make_shared<Shared>()) {
    m_shared->store = std::move(store);
    m_shared->dispatcher = &dispatcher;
}

KeyringWorker::~KeyringWorker() {
    {
        std::lock_guard<std::mutex> lock(m_shared->mutex);
        m_shared->dispatcher = nullptr;
        m_shared->jobs.clear();
    }
    m_shared->wake.notify_all();
}

std::size_t KeyringWorker::pending() const { return m_shared->pending; }

void KeyringWorker::enqueue(std::function<std::function<void()>(SecretStore&)> job) {
    ++m_shared->pending;
    {
        std::lock_guard<std::mutex> lock(m_shared->mutex);
        m_shared->jobs.push_back(std::move(job));
        if (!m_shared->started) {
            m_shared->started = true;
            // Detached: a keyring call may hang far longer than the program
            // wants to wait at its close.
            std::thread([shared = m_shared] { shared->run(); }).detach();
        }
    }
    m_shared->wake.notify_one();
}

// The hand-back holds the shared part weakly: an answer that arrives after
// the object is gone finds it expired and is dropped.
void KeyringWorker::lookup(SecretKey key, LookupDone done) {
    std::weak_ptr<Shared> weak = m_shared;
    enqueue([key = std::move(key), done = std::move(done), weak](SecretStore& store) {
        auto found = store.lookup(key);
        return std::function<void()>([found = std::move(found), done, weak] {
            const auto shared = weak.lock();
            if (!shared || shared->dispatcher == nullptr) return;
            --shared->pending;
            done(found);
        });
    });
}

void KeyringWorker::store(SecretKey key, std::string password, StoreDone done) {
    std::weak_ptr<Shared> weak = m_shared;
    enqueue([key = std::move(key), password = std::move(password), done = std::move(done),
             weak](SecretStore& store) {
        auto stored = store.store(key, password);
        return std::function<void()>([stored = std::move(stored), done, weak] {
            const auto shared = weak.lock();
            if (!shared || shared->dispatcher == nullptr) return;
            --shared->pending;
            done(stored);
        });
    });
}

}  // namespace ambrelo::mail
