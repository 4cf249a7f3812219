/*
 * On Windows, keeps each SMTP password as a generic Credential Manager entry, one per user and
 * server pair, named by targetName. store writes the entry, lookup reads it and erase deletes it.
 * A missing entry gives an empty result on lookup and a success on erase. Other Win32 failures
 * become errors through lastError.
 */
#ifdef _WIN32

#include <windows.h>
#include <wincred.h>

#include "core/mail/secret_store.h"

namespace ambrelo::mail {

namespace {

std::string targetName(const SecretKey& key) {
    return "Ambrelo SMTP/" + key.user + "@" + key.server;
}

Error lastError() {
    const DWORD code = GetLastError();
    // A missing logon session means there is no credential store to reach, so it is reported as
    // unavailable rather than as a failure.
    return makeError(code == ERROR_NO_SUCH_LOGON_SESSION ? kSecretStoreUnavailable : kSecretStoreFailed,
                     "Credential Manager error " + std::to_string(code));
}

class WinCredStore : public SecretStore {
public:
    Result<void> store(const SecretKey& key, const std::string& password) override {
        // CREDENTIALA takes non-const pointers, so the target, user and password are copied; the
        // password copy is wiped right after the write, whether or not it succeeded.
        std::string target = targetName(key);
        std::string user = key.user;
        std::string blob = password;
        CREDENTIALA credential{};
        credential.Type = CRED_TYPE_GENERIC;
        credential.TargetName = target.data();
        credential.UserName = user.data();
        credential.CredentialBlobSize = static_cast<DWORD>(blob.size());
        credential.CredentialBlob = reinterpret_cast<LPBYTE>(blob.data());
        credential.Persist = CRED_PERSIST_LOCAL_MACHINE;
        const BOOL written = CredWriteA(&credential, 0);
        SecureZeroMemory(blob.data(), blob.size());
        if (!written) return lastError();
        return {};
    }

    Result<std::optional<std::string>> lookup(const SecretKey& key) override {
        PCREDENTIALA credential = nullptr;
        if (!CredReadA(targetName(key).c_str(), CRED_TYPE_GENERIC, 0, &credential)) {
            if (GetLastError() == ERROR_NOT_FOUND) return std::optional<std::string>();
            return lastError();
        }
        // The blob is copied into found before CredFree releases it.
        std::optional<std::string> found(std::string(
            reinterpret_cast<const char*>(credential->CredentialBlob), credential->CredentialBlobSize));
        CredFree(credential);
        return found;
    }

    Result<void> erase(const SecretKey& key) override {
        if (!CredDeleteA(targetName(key).c_str(), CRED_TYPE_GENERIC, 0) && GetLastError() != ERROR_NOT_FOUND) {
            return lastError();
        }
        return {};
    }
};

}  // namespace

std::unique_ptr<SecretStore> makeSystemSecretStore() { return std::make_unique<WinCredStore>(); }

}  // namespace ambrelo::mail

#endif
