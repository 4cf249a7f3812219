/*
 * Tests AccountSettings, which fills the mail account fields from a registry view, writes them to
 * an ini file and keeps the password in a secret store instead of the file. Each test gets a fresh
 * ini path in a temporary folder and an in-memory store whose availability can be switched off.
 * This lets save, load, readFields, recallPassword and migratePlainPassword be checked against the
 * bytes on disk and the entries in the store. Load fills the fields without calling the store, and
 * the password arrives only through a later recallPassword.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "core/app/misc_ini.h"
#include "core/mail/account_settings.h"
#include "core/mail/secret_store_memory.h"
#include "core/mail/settings_test_support.h"
#include "core/registry/c_registry_key.h"
#include "core/registry/mail_accounts_key.h"
#include "core/registry/memory_registry.h"
#include "core/registry/thunderbird_registry.h"

namespace ambrelo::mail {
namespace {

using registry::kHkeyCurrentUser;
using testing_support::readBytes;
using testing_support::writeBytes;

// Fixture registry folder read by ThunderbirdRegistry; the tests below expect it to list two
// servers.
const std::string kThunderbird = std::string(AMBRELO_SOURCE_DIR) + "/tests/core/registry/data/thunderbird";

// Writes account n as a server value and a user name "user<n>" under the key name
// mailAccountKeyName gives for n, so a test can leave gaps in the numbering.
void addAccount(registry::MemoryRegistry& tree, unsigned n, const std::string& server) {
    const std::string key = std::string(registry::kMailAccountsPath) + "\\" + registry::mailAccountKeyName(n);
    tree.putText(kHkeyCurrentUser, key, registry::kSmtpServerValue, server);
    tree.putText(kHkeyCurrentUser, key, registry::kUserNameValue, "user" + std::to_string(n));
}

// Members are declared in this order because each initializer uses the ones above it: the ini path
// lies in the folder, and the settings object is built from that path and the store.
class AccountSettingsTest : public ::testing::Test {
protected:
    ambrelo::test::TempDir folder;
    std::string ini = folder.file("Zir3Adadud.ini");
    MemorySecretStore secrets;
    AccountSettings account{ini, secrets};
};

// Accounts 1 and 3 with no 2: listing stops at the gap, so the third is never listed.
TEST_F(AccountSettingsTest, ListingStopsAtTheFirstMissingAccount) {
    registry::MemoryRegistry tree;
    registry::cRegistryKey key(tree);
    addAccount(tree, 1, "one.example");
    addAccount(tree, 3, "three.example");
    account.listServers(key);
    EXPECT_EQ(account.servers(), std::vector<std::string>{"one.example"});

    registry::MemoryRegistry ten;
    registry::cRegistryKey tenKey(ten);
    for (unsigned n = 1; n <= 10; ++n) addAccount(ten, n, "s" + std::to_string(n));
    // Clears the first listing so the count below holds only this registry's servers.
    account.clearServers();
    account.listServers(tenKey);
    EXPECT_EQ(account.servers().size(), 9u);  // "000000010" is not how the tenth is named
    // Every key the listing opened has been closed again.
    EXPECT_EQ(ten.openHandles(), 0u);
}

// With no ini file yet, load takes the first listed server and its user name.
TEST_F(AccountSettingsTest, LoadChoosesTheFirstServerWhenNoneIsSet) {
    registry::ThunderbirdRegistry tree(kThunderbird);
    registry::cRegistryKey key(tree);
    account.load(key);
    EXPECT_EQ(account.fields().cmbServer, "smtp.laposte.example:587");
    EXPECT_EQ(account.fields().txtUsername, "zoe.dupre");

    // A saved server that the registry does not list is still shown as saved, and the list keeps
    // its two entries.
    account.fields().cmbServer = "my.own.server";
    ASSERT_TRUE(account.save().fileWritten);
    AccountSettings next(ini, secrets);
    next.load(key);
    EXPECT_EQ(next.fields().cmbServer, "my.own.server");  // not in the list, still shown
    EXPECT_EQ(next.servers().size(), 2u);
    EXPECT_EQ(next.fields().txtUsername, "zoe.dupre");
}

// The keyring may hang for tens of seconds: the start never asks it, the
// password is recalled later, when it is needed.
TEST_F(AccountSettingsTest, LoadAsksNothingOfTheKeyring) {
    registry::ThunderbirdRegistry tree(kThunderbird);
    registry::cRegistryKey key(tree);
    account.load(key);
    account.fields().txtPassword = "pw";
    ASSERT_EQ(account.save().password, PasswordKeeping::Keyring);

    secrets.setAvailable(false);  // any call would now mark it unavailable
    AccountSettings next(ini, secrets);
    next.load(key);
    EXPECT_EQ(next.fields().txtPassword, "");
    // Still false, which shows that load made no call to the store.
    EXPECT_FALSE(next.keyringUnavailable());

    secrets.setAvailable(true);
    next.recallPassword();
    EXPECT_EQ(next.fields().txtPassword, "pw");
    EXPECT_EQ(app::ReadIni(ini, "Account", "txtPassword"), "");
}

TEST_F(AccountSettingsTest, ChoosingAThunderbirdServerFillsTheFields) {
    registry::ThunderbirdRegistry tree(kThunderbird);
    registry::cRegistryKey key(tree);
    account.listServers(key);
    ASSERT_EQ(account.servers(),
              (std::vector<std::string>{"smtp.laposte.example:587", "smtp.example.org:465"}));

    // Every typed value is overwritten by the chosen account, and the typed password becomes
    // empty.
    account.fields() = MailAccount{"typed", "typed user", "typed password", "typed name", "typed@x"};
    account.chooseServer(1, key);
    EXPECT_EQ(account.fields(), (MailAccount{"smtp.example.org:465", "anne.martin@example.org", "",
                                             "Anne Martin", "anne.martin@example.org"}));
    account.chooseServer(0, key);
    EXPECT_EQ(account.fields(), (MailAccount{"smtp.laposte.example:587", "zoe.dupre", "",
                                             "Zoé \"Z\" Dupré", "zoe@laposte.example"}));
}

TEST_F(AccountSettingsTest, SaveKeepsThePasswordOutOfTheFile) {
    // Spaces around server and user are written to the file as typed, in the key order shown, with
    // CRLF line ends and an empty password entry. readFields trims them when reading back, and
    // recallPassword still finds the password.
    account.fields() = MailAccount{" my.server:587 ", " anne ", "s3cret pass", "Anne", "anne@x.example"};
    const AccountSaveReport report = account.save();
    EXPECT_TRUE(report.fileWritten);
    EXPECT_EQ(report.password, PasswordKeeping::Keyring);
    EXPECT_EQ(readBytes(ini),
              "[Account]\r\ncmbServer= my.server:587 \r\ntxtfromname=Anne\r\n"
              "txtfromaddress=anne@x.example\r\ntxtPassword=\r\ntxtUsername= anne \r\n");

    AccountSettings reloaded(ini, secrets);
    reloaded.readFields();
    reloaded.recallPassword();
    EXPECT_EQ(reloaded.fields(), (MailAccount{"my.server:587", "anne", "s3cret pass", "Anne", "anne@x.example"}));
    EXPECT_FALSE(reloaded.keyringUnavailable());
}

TEST_F(AccountSettingsTest, PlainPasswordFromAnOlderFileMovesToTheKeyring) {
    // An older file with the password in clear: readFields takes it, but the store stays empty
    // until migratePlainPassword runs.
    writeBytes(ini, "[Account]\r\ncmbServer=smtp.x\r\ntxtPassword=old secret\r\ntxtUsername=bob\r\n");
    account.readFields();
    EXPECT_EQ(account.fields().txtPassword, "old secret");
    EXPECT_TRUE(account.plainPasswordInFile());
    EXPECT_EQ(secrets.size(), 0u);  // reading asks nothing of the keyring
    EXPECT_EQ(account.migratePlainPassword(), PasswordMigration::Moved);
    EXPECT_FALSE(account.plainPasswordInFile());
    // The file is rewritten with an empty password and its other lines unchanged, and the store
    // holds the password under server and user.
    EXPECT_EQ(readBytes(ini), "[Account]\r\ncmbServer=smtp.x\r\ntxtPassword=\r\ntxtUsername=bob\r\n");
    EXPECT_EQ(*secrets.lookup(SecretKey{"smtp.x", "bob"}).value(), "old secret");
}

TEST_F(AccountSettingsTest, WithoutKeyringThePasswordLastsForTheRunOnly) {
    const std::string legacy = "[Account]\r\ncmbServer=smtp.x\r\ntxtPassword=old secret\r\ntxtUsername=bob\r\n";
    writeBytes(ini, legacy);
    // With the store off, migration reports it, the password read from the file stays in the
    // fields, and the file is left as it was.
    secrets.setAvailable(false);
    account.readFields();
    EXPECT_EQ(account.migratePlainPassword(), PasswordMigration::KeyringUnavailable);
    account.recallPassword();
    EXPECT_EQ(account.fields().txtPassword, "old secret");
    EXPECT_EQ(readBytes(ini), legacy);  // not erased: it would be lost
    EXPECT_TRUE(account.keyringUnavailable());

    // A new password with no store is kept for this run only: save writes an empty entry, and the
    // password stays in the fields.
    account.fields().txtPassword = "new secret";
    EXPECT_EQ(account.save().password, PasswordKeeping::RunOnly);
    EXPECT_EQ(app::ReadIni(ini, "Account", "txtPassword"), "");
    EXPECT_EQ(account.fields().txtPassword, "new secret");
}

// The keyring took the password but the file cannot be rewritten (here a
// folder stands where the file was, which fails even for root): the caller
// learns that the password is still on disk, and the next save or start
// tries again.
TEST_F(AccountSettingsTest, PasswordLeftInTheFileIsReported) {
    writeBytes(ini, "[Account]\r\ncmbServer=smtp.x\r\ntxtPassword=old secret\r\ntxtUsername=bob\r\n");
    account.readFields();
    std::filesystem::remove(ini);
    std::filesystem::create_directory(ini);
    EXPECT_EQ(account.migratePlainPassword(), PasswordMigration::LeftInFile);
    EXPECT_TRUE(account.plainPasswordInFile());
    EXPECT_EQ(*secrets.lookup(SecretKey{"smtp.x", "bob"}).value(), "old secret");

    // takeMigrationResult is given a successful store result and retries the rewrite. It fails
    // while the folder stands there and succeeds once the folder is removed, after which nothing
    // is left to move.
    EXPECT_EQ(account.takeMigrationResult(Result<void>()), PasswordMigration::LeftInFile);
    std::filesystem::remove(ini);
    EXPECT_EQ(account.takeMigrationResult(Result<void>()), PasswordMigration::Moved);
    EXPECT_FALSE(account.plainPasswordInFile());
    EXPECT_EQ(account.migratePlainPassword(), PasswordMigration::NothingToMove);
}

TEST_F(AccountSettingsTest, EmptyPasswordLeavesTheKeyringAlone) {
    // A password is already stored for this server and user. Saving with an empty password field
    // reports None and leaves that entry alone.
    ASSERT_TRUE(secrets.store(SecretKey{"smtp.x", "bob"}, "kept"));
    account.fields() = MailAccount{"smtp.x", "bob", "", "Bob", "bob@x"};
    EXPECT_EQ(account.save().password, PasswordKeeping::None);
    EXPECT_EQ(*secrets.lookup(SecretKey{"smtp.x", "bob"}).value(), "kept");
}

TEST_F(AccountSettingsTest, UnwritableFileIsReportedButTheFieldsStay) {
    // The parent folder does not exist, so the write fails; the report says so, and the typed
    // fields are not reset.
    AccountSettings nowhere(folder.file("missing/Zir3Adadud.ini"), secrets);
    nowhere.fields().cmbServer = "smtp.x";
    EXPECT_FALSE(nowhere.save().fileWritten);
    EXPECT_EQ(nowhere.fields().cmbServer, "smtp.x");
}

}  // namespace
}  // namespace ambrelo::mail
