/*
 * Keeps passwords in a map keyed by the (server, user) pair of the secret key; while set
 * unavailable, each call fails with kSecretStoreUnavailable and leaves the map as it is.
 */
#include "core/mail/secret_store_memory.h"

namespace ambrelo::mail {

namespace {

Error unavailable() { return makeError(kSecretStoreUnavailable, "no keyring"); }

}  // namespace

Result<void> MemorySecretStore::store(const SecretKey& key, const std::string& password) {
    if (!m_available) return unavailable();
    m_secrets[{key.server, key.user}] = password;
    return {};
}

Result<std::optional<std::string>> MemorySecretStore::lookup(const SecretKey& key) {
    if (!m_available) return unavailable();
    const auto it = m_secrets.find({key.server, key.user});
    // A key that was never stored is not an error: the result holds an empty optional.
    if (it == m_secrets.end()) return std::optional<std::string>();
    return std::optional<std::string>(it->second);
}

Result<void> MemorySecretStore::erase(const SecretKey& key) {
    if (!m_available) return unavailable();
    m_secrets.erase({key.server, key.user});
    return {};
}

}  // namespace ambrelo::mail
