#pragma once

#include <memory>
#include <optional>
#include <string>

#include "core/result.h"

namespace ambrelo::mail {

// Which password: the SMTP server and the user name, compared as given.
struct SecretKey {
    std::string server;
    std::string user;

    bool operator==(const SecretKey&) const = default;
};

enum SecretStoreError {
    kSecretStoreUnavailable = 1,  // no keyring reachable: keep the password for the run only
    kSecretStoreFailed = 2,       // the keyring answered with an error
};

// Where the SMTP password lives instead of the settings file: the system
// keyring. Calls may block briefly on the keyring; user-interface thread.
class SecretStore {
public:
    virtual ~SecretStore() = default;

    virtual Result<void> store(const SecretKey& key, const std::string& password) = 0;
    // nullopt when nothing is stored for the key.
    virtual Result<std::optional<std::string>> lookup(const SecretKey& key) = 0;
    // Succeeds when nothing was stored.
    virtual Result<void> erase(const SecretKey& key) = 0;
};

// The system's keyring: the Secret Service (GNOME Keyring, KWallet...) on
// Linux, the Credential Manager on Windows.
std::unique_ptr<SecretStore> makeSystemSecretStore();

}  // namespace ambrelo::mail
