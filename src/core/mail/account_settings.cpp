#include "core/mail/account_settings.h"

#include <utility>

#include "core/app/text_utils.h"
#include "core/app/misc_ini.h"
#include "core/registry/c_registry_key.h"
#include "core/registry/mail_accounts_key.h"

namespace ambrelo::mail {

namespace {

constexpr const char* kSection = "Account";

// The loader asks for "0000000" followed by the number, as the mail client
// names its first nine accounts; from the tenth on that name is not found.
std::string accountKeyPath(std::size_t n) {
    return std::string(registry::kMailAccountsPath) + "\\0000000" + std::to_string(n);
}

}  // namespace

AccountSettings::AccountSettings(std::string iniPath, SecretStore& secrets)
    : m_iniPath(std::move(iniPath)), m_secrets(secrets) {}

// The file keeps trimmed values, so the keyring entry is named by the
// trimmed texts too: a password saved with "smtp.x " is found again.
SecretKey AccountSettings::secretKey() const {
    return SecretKey{app::trimSpaces(m_fields.cmbServer), app::trimSpaces(m_fields.txtUsername)};
}

void AccountSettings::noteFailure(const Error& error) {
    if (error.code == kSecretStoreUnavailable || error.code == kSecretStoreFailed) {
        m_keyringUnavailable = true;
    }
}

void AccountSettings::load(registry::cRegistryKey& registry) {
    clearServers();
    listServers(registry);
    readFields();
    if (m_fields.cmbServer.empty() && !m_servers.empty()) chooseServer(0, registry);
}

void AccountSettings::listServers(registry::cRegistryKey& registry) {
    for (std::size_t n = 1;; ++n) {
        if (!registry.OpenRegistry(registry::kHkeyCurrentUser, accountKeyPath(n))) break;
        m_servers.push_back(registry::resultText(registry.GetValue(registry::kSmtpServerValue)));
        registry.CloseRegistry();
    }
}

void AccountSettings::readFields() {
    m_fields.cmbServer = app::ReadIni(m_iniPath, kSection, "cmbServer");
    m_fields.txtfromname = app::ReadIni(m_iniPath, kSection, "txtfromname");
    m_fields.txtfromaddress = app::ReadIni(m_iniPath, kSection, "txtfromaddress");
    m_fields.txtPassword = app::ReadIni(m_iniPath, kSection, "txtPassword");
    m_fields.txtUsername = app::ReadIni(m_iniPath, kSection, "txtUsername");
    m_plainPasswordInFile = !m_fields.txtPassword.empty();
}

PasswordMigration AccountSettings::migratePlainPassword() {
    if (!m_plainPasswordInFile) return PasswordMigration::NothingToMove;
    return takeMigrationResult(m_secrets.store(secretKey(), m_fields.txtPassword));
}

// Without a keyring the plain password stays in the file: erasing it would
// lose it for good. The next start tries again.
PasswordMigration AccountSettings::takeMigrationResult(const Result<void>& stored) {
    if (!stored) {
        noteFailure(stored.error());
        return PasswordMigration::KeyringUnavailable;
    }
    if (!m_plainPasswordInFile) return PasswordMigration::Moved;  // saved meanwhile
    if (!app::WriteIni(m_iniPath, kSection, "txtPassword", "")) return PasswordMigration::LeftInFile;
    m_plainPasswordInFile = false;
    return PasswordMigration::Moved;
}

void AccountSettings::recallPassword() {
    if (!m_fields.txtPassword.empty()) return;
    const SecretKey key = secretKey();
    takeRecalledPassword(key, m_secrets.lookup(key));
}

bool AccountSettings::takeRecalledPassword(const SecretKey& askedFor,
                                           const Result<std::optional<std::string>>& found) {
    if (!found) {
        noteFailure(found.error());
        return false;
    }
    // The user may have typed a password or picked another account while
    // the keyring was being asked: what is on screen wins.
    if (!m_fields.txtPassword.empty() || askedFor != secretKey() || !found->has_value()) return false;
    m_fields.txtPassword = **found;
    return true;
}

void AccountSettings::chooseServer(std::size_t index, registry::cRegistryKey& registry) {
    if (index < m_servers.size()) m_fields.cmbServer = m_servers[index];
    registry.OpenRegistry(registry::kHkeyCurrentUser, accountKeyPath(index + 1));
    m_fields.txtUsername = registry::resultText(registry.GetValue(registry::kUserNameValue));
    m_fields.txtfromname = registry::resultText(registry.GetValue(registry::kDisplayNameValue));
    m_fields.txtfromaddress = registry::resultText(registry.GetValue(registry::kEmailAddressValue));
    registry.CloseRegistry();
    m_fields.txtPassword.clear();
}

AccountSaveReport AccountSettings::save() {
    AccountSaveReport report;
    report.fileWritten = writeFields();
    // An empty field does not erase a stored password: it may only mean
    // that the keyring could not be read at start.
    if (m_fields.txtPassword.empty()) return report;
    report.password = takeStoreResult(m_secrets.store(secretKey(), m_fields.txtPassword));
    return report;
}

bool AccountSettings::writeFields() {
    bool written = true;
    const std::pair<const char*, const std::string*> entries[] = {
        {"cmbServer", &m_fields.cmbServer},     {"txtfromname", &m_fields.txtfromname},
        {"txtfromaddress", &m_fields.txtfromaddress}, {"txtPassword", nullptr},
        {"txtUsername", &m_fields.txtUsername}};
    for (const auto& [key, value] : entries) {
        if (!app::WriteIni(m_iniPath, kSection, key, value ? *value : std::string())) written = false;
    }
    // The file now holds an empty password: nothing is left to migrate.
    if (written) m_plainPasswordInFile = false;
    return written;
}

PasswordKeeping AccountSettings::takeStoreResult(const Result<void>& stored) {
    if (stored) return PasswordKeeping::Keyring;
    noteFailure(stored.error());
    return PasswordKeeping::RunOnly;
}

}  // namespace ambrelo::mail
