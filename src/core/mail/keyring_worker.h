#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "core/mail/dispatcher.h"
#include "core/mail/secret_store.h"

namespace ambrelo::mail {

// Asks the keyring on a thread of its own, one call after the other, so
// that a keyring that does not answer (a broken session, a locked or absent
// daemon: up to 25 s per call) never holds up a window. Each answer is
// handed to the user-interface thread through the dispatcher.
//
// Created, called and destroyed on the user-interface thread. The thread
// starts with the first call. Destruction never waits for a call in
// progress: the thread is left to finish it alone and its answer is
// dropped, as are answers posted but not yet run.
class KeyringWorker {
public:
    // `dispatcher` must outlive this object.
    KeyringWorker(std::shared_ptr<SecretStore> store, Dispatcher& dispatcher);
    ~KeyringWorker();
    KeyringWorker(const KeyringWorker&) = delete;
    KeyringWorker& operator=(const KeyringWorker&) = delete;

    using LookupDone = std::function<void(const Result<std::optional<std::string>>&)>;
    using StoreDone = std::function<void(const Result<void>&)>;

    void lookup(SecretKey key, LookupDone done);
    void store(SecretKey key, std::string password, StoreDone done);

    // Calls asked for whose answer has not been handed back yet.
    std::size_t pending() const;

private:
    struct Shared;
    void enqueue(std::function<std::function<void()>(SecretStore&)> job);

    std::shared_ptr<Shared> m_shared;
};

}  // namespace ambrelo::mail
