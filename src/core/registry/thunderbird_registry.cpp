/*
 * Presents Thunderbird's SMTP accounts as a read-only registry. Both constructors pass the
 * accounts to fill, which writes one key per account into an in-memory tree under
 * HKEY_CURRENT_USER. The read methods forward to that tree. An open that asks for any write right
 * is refused with kErrorAccessDenied, as is every create, delete or set call.
 */
#include "core/registry/thunderbird_registry.h"

#include <cstdlib>

#include "core/app/paths.h"
#include "core/registry/mail_accounts_key.h"

namespace ambrelo::registry {

namespace {

// These are the access bits that would allow changing values or adding subkeys. openKey refuses
// any request containing either bit.
constexpr std::uint32_t kWriteRights = kKeySetValue | kKeyCreateSubKey;

}  // namespace

ThunderbirdRegistry::ThunderbirdRegistry(const std::string& thunderbirdFolder) {
    fill(readThunderbirdAccounts(thunderbirdFolder));
}

ThunderbirdRegistry::ThunderbirdRegistry(const std::vector<ThunderbirdSmtpAccount>& accounts) {
    fill(accounts);
}

std::string ThunderbirdRegistry::defaultFolder() {
    const char* home = std::getenv("HOME");
    // An unset or empty HOME is replaced by "/nonexistent", so the candidate paths can still be
    // built.
    const std::string base = home && home[0] ? home : "/nonexistent";
    // The distribution's package first, then the Snap and Flatpak ones.
    const std::string candidates[] = {
        base + "/.thunderbird",
        base + "/snap/thunderbird/common/.thunderbird",
        base + "/.var/app/org.mozilla.Thunderbird/.thunderbird",
    };
    for (const std::string& folder : candidates) {
        if (app::FileExists(folder + "/profiles.ini")) return folder;
    }
    // When no candidate has profiles.ini, the distribution's folder is returned anyway.
    // defaultProfileFolder then finds no profile and no accounts are read.
    return candidates[0];
}

void ThunderbirdRegistry::fill(const std::vector<ThunderbirdSmtpAccount>& accounts) {
    // The parent key is added first, so it can be opened and enumerated even when there are no
    // accounts.
    m_tree.addKey(kHkeyCurrentUser, kMailAccountsPath);
    unsigned n = 0;
    for (const ThunderbirdSmtpAccount& account : accounts) {
        // Account keys are numbered from 1, in the order the accounts arrive, and named by
        // mailAccountKeyName.
        const std::string key = std::string(kMailAccountsPath) + "\\" + mailAccountKeyName(++n);
        m_tree.putText(kHkeyCurrentUser, key, kSmtpServerValue, account.server);
        m_tree.putText(kHkeyCurrentUser, key, kUserNameValue, account.userName);
        m_tree.putText(kHkeyCurrentUser, key, kDisplayNameValue, account.displayName);
        m_tree.putText(kHkeyCurrentUser, key, kEmailAddressValue, account.email);
    }
}

long ThunderbirdRegistry::openKey(std::uint32_t root, const std::string& path, std::uint32_t access,
                                  RegHandle& handle) {
    // A request that mixes read rights with any write right is still refused as a whole.
    if (access & kWriteRights) return kErrorAccessDenied;
    return m_tree.openKey(root, path, access, handle);
}

long ThunderbirdRegistry::closeKey(RegHandle handle) { return m_tree.closeKey(handle); }

long ThunderbirdRegistry::queryValue(RegHandle handle, const std::string& name, RegData& data) {
    return m_tree.queryValue(handle, name, data);
}

long ThunderbirdRegistry::enumKey(RegHandle handle, std::uint32_t index, std::size_t bufferChars,
                                  std::string& name) {
    return m_tree.enumKey(handle, index, bufferChars, name);
}

long ThunderbirdRegistry::enumValue(RegHandle handle, std::uint32_t index, std::size_t bufferChars,
                                    std::string& name) {
    return m_tree.enumValue(handle, index, bufferChars, name);
}

// Writes are refused whatever the handle, so the tree never changes after construction.
long ThunderbirdRegistry::createKey(RegHandle, const std::string&) { return kErrorAccessDenied; }
long ThunderbirdRegistry::deleteKey(RegHandle, const std::string&) { return kErrorAccessDenied; }
long ThunderbirdRegistry::setValue(RegHandle, const std::string&, const RegData&) {
    return kErrorAccessDenied;
}
long ThunderbirdRegistry::deleteValue(RegHandle, const std::string&) { return kErrorAccessDenied; }

}  // namespace ambrelo::registry
