#pragma once

#include <map>
#include <utility>

#include "core/mail/secret_store.h"

namespace ambrelo::mail {

// Passwords kept in memory for tests; can play a missing keyring.
class MemorySecretStore : public SecretStore {
public:
    void setAvailable(bool available) { m_available = available; }
    std::size_t size() const { return m_secrets.size(); }

    Result<void> store(const SecretKey& key, const std::string& password) override;
    Result<std::optional<std::string>> lookup(const SecretKey& key) override;
    Result<void> erase(const SecretKey& key) override;

private:
    std::map<std::pair<std::string, std::string>, std::string> m_secrets;
    bool m_available = true;
};

}  // namespace ambrelo::mail
