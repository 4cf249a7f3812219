#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/mail/mail_account.h"
#include "core/mail/secret_store.h"

namespace ambrelo::registry {
class cRegistryKey;
}

namespace ambrelo::mail {

// Where the typed password went when the account was saved.
enum class PasswordKeeping {
    Keyring,  // in the system keyring
    RunOnly,  // no keyring reachable: kept in memory until the program ends
    None,     // no password typed; a stored one is left in the keyring
};

// What became of a password found in the settings file.
enum class PasswordMigration {
    NothingToMove,       // the file held no password
    Moved,               // now in the keyring, and erased from the file
    KeyringUnavailable,  // left in the file: erasing it would lose it
    LeftInFile,          // in the keyring, but the file could not be rewritten:
                         // it still holds the password in the clear
};

struct AccountSaveReport {
    bool fileWritten = true;
    PasswordKeeping password = PasswordKeeping::None;
};

// The account dialog's model: the five fields the send reads, the server
// list offered by the system's mail accounts, and their settings file
// section "Account". The password never goes to the file: the key
// "txtPassword" is written empty and the password is kept in the keyring,
// under the server and user name. User-interface thread only.
class AccountSettings {
public:
    AccountSettings(std::string iniPath, SecretStore& secrets);

    MailAccount& fields() { return m_fields; }
    const MailAccount& fields() const { return m_fields; }
    const std::vector<std::string>& servers() const { return m_servers; }

    // Reads the account once at start: the server list from the system's
    // mail accounts, then the fields from the settings file, the first
    // listed server chosen when none is set. Asks nothing of the keyring.
    void load(registry::cRegistryKey& registry);

    void clearServers() { m_servers.clear(); }
    // Lists the "SMTP Server" of accounts 1, 2, 3... up to the first account
    // key that cannot be opened.
    void listServers(registry::cRegistryKey& registry);
    // Every field from the file. Asks nothing of the keyring: a password
    // still found there (written by an older version) is only noted, for
    // migratePlainPassword.
    void readFields();
    bool plainPasswordInFile() const { return m_plainPasswordInFile; }
    // Moves a password found in the file to the keyring and erases it from
    // the file.
    [[nodiscard]] PasswordMigration migratePlainPassword();
    // The stored password for the current server and user, when the
    // password field is empty.
    void recallPassword();
    // Fills user name, sender name and address from the account behind the
    // index-th listed server, and empties the password.
    void chooseServer(std::size_t index, registry::cRegistryKey& registry);
    // "OK": the fields to the file (password empty), the password to the keyring.
    AccountSaveReport save();

    // The same steps for a caller that runs the keyring's calls elsewhere
    // (the window must not wait for a keyring that does not answer): it asks
    // the keyring with `secretKey()` and hands each answer back here.
    SecretKey secretKey() const;
    // Takes a looked-up password when the fields still name the same account
    // and the password field is still empty; true when the field changed.
    bool takeRecalledPassword(const SecretKey& askedFor, const Result<std::optional<std::string>>& found);
    // Writes the fields to the file, the password key empty; false when the
    // file could not be written.
    bool writeFields();
    // Where the password went after the keyring answered `store`.
    PasswordKeeping takeStoreResult(const Result<void>& stored);
    // Erases the file's plain password once the keyring holds it. A file
    // that cannot be rewritten is reported (LeftInFile), never passed over:
    // the user must learn that the password is still on disk.
    [[nodiscard]] PasswordMigration takeMigrationResult(const Result<void>& stored);

    // True once the keyring could not be reached: the password then lives
    // only for this run, and the user should be told.
    bool keyringUnavailable() const { return m_keyringUnavailable; }

private:
    void noteFailure(const Error& error);

    std::string m_iniPath;
    SecretStore& m_secrets;
    MailAccount m_fields;
    std::vector<std::string> m_servers;
    bool m_keyringUnavailable = false;
    bool m_plainPasswordInFile = false;
};

}  // namespace ambrelo::mail
