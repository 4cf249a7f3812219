#include <gtest/gtest.h>

#include <string>

#include "core/mail/account_settings.h"
#include "core/mail/misc_ini.h"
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

const std::string kThunderbird = std::string(AMBRELO_SOURCE_DIR) + "/tests/core/registry/data/thunderbird";

void addAccount(registry::MemoryRegistry& tree, unsigned n, const std::string& server) {
    const std::string key = std::string(registry::kMailAccountsPath) + "\\" + registry::mailAccountKeyName(n);
    tree.putText(kHkeyCurrentUser, key, registry::kSmtpServerValue, server);
    tree.putText(kHkeyCurrentUser, key, registry::kUserNameValue, "user" + std::to_string(n));
}

class AccountSettingsTest : public ::testing::Test {
protected:
    testing_support::TempFolder folder;
    std::string ini = folder.file("Zir3Adadud.ini");
    MemorySecretStore secrets;
    AccountSettings account{ini, secrets};
};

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
    account.clearServers();
    account.listServers(tenKey);
    EXPECT_EQ(account.servers().size(), 9u);  // "000000010" is not how the tenth is named
    EXPECT_EQ(ten.openHandles(), 0u);
}

TEST_F(AccountSettingsTest, ChoosingAThunderbirdServerFillsTheFields) {
    registry::ThunderbirdRegistry tree(kThunderbird);
    registry::cRegistryKey key(tree);
    account.listServers(key);
    ASSERT_EQ(account.servers(),
              (std::vector<std::string>{"smtp.laposte.example:587", "smtp.example.org:465"}));

    account.fields() = MailAccount{"typed", "typed user", "typed password", "typed name", "typed@x"};
    account.chooseServer(1, key);
    EXPECT_EQ(account.fields(), (MailAccount{"smtp.example.org:465", "anne.martin@example.org", "",
                                             "Anne Martin", "anne.martin@example.org"}));
    account.chooseServer(0, key);
    EXPECT_EQ(account.fields(), (MailAccount{"smtp.laposte.example:587", "zoe.dupre", "",
                                             "Zoé \"Z\" Dupré", "zoe@laposte.example"}));
}

TEST_F(AccountSettingsTest, SaveKeepsThePasswordOutOfTheFile) {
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
    writeBytes(ini, "[Account]\r\ncmbServer=smtp.x\r\ntxtPassword=old secret\r\ntxtUsername=bob\r\n");
    account.readFields();
    EXPECT_EQ(account.fields().txtPassword, "old secret");
    EXPECT_TRUE(account.plainPasswordInFile());
    EXPECT_EQ(secrets.size(), 0u);  // reading asks nothing of the keyring
    account.migratePlainPassword();
    EXPECT_FALSE(account.plainPasswordInFile());
    EXPECT_EQ(readBytes(ini), "[Account]\r\ncmbServer=smtp.x\r\ntxtPassword=\r\ntxtUsername=bob\r\n");
    EXPECT_EQ(*secrets.lookup(SecretKey{"smtp.x", "bob"}).value(), "old secret");
}

TEST_F(AccountSettingsTest, WithoutKeyringThePasswordLastsForTheRunOnly) {
    const std::string legacy = "[Account]\r\ncmbServer=smtp.x\r\ntxtPassword=old secret\r\ntxtUsername=bob\r\n";
    writeBytes(ini, legacy);
    secrets.setAvailable(false);
    account.readFields();
    account.migratePlainPassword();
    account.recallPassword();
    EXPECT_EQ(account.fields().txtPassword, "old secret");
    EXPECT_EQ(readBytes(ini), legacy);  // not erased: it would be lost
    EXPECT_TRUE(account.keyringUnavailable());

    account.fields().txtPassword = "new secret";
    EXPECT_EQ(account.save().password, PasswordKeeping::RunOnly);
    EXPECT_EQ(ReadIni(ini, "Account", "txtPassword"), "");
    EXPECT_EQ(account.fields().txtPassword, "new secret");
}

TEST_F(AccountSettingsTest, EmptyPasswordLeavesTheKeyringAlone) {
    ASSERT_TRUE(secrets.store(SecretKey{"smtp.x", "bob"}, "kept"));
    account.fields() = MailAccount{"smtp.x", "bob", "", "Bob", "bob@x"};
    EXPECT_EQ(account.save().password, PasswordKeeping::None);
    EXPECT_EQ(*secrets.lookup(SecretKey{"smtp.x", "bob"}).value(), "kept");
}

TEST_F(AccountSettingsTest, UnwritableFileIsReportedButTheFieldsStay) {
    AccountSettings nowhere(folder.file("missing/Zir3Adadud.ini"), secrets);
    nowhere.fields().cmbServer = "smtp.x";
    EXPECT_FALSE(nowhere.save().fileWritten);
    EXPECT_EQ(nowhere.fields().cmbServer, "smtp.x");
}

}  // namespace
}  // namespace ambrelo::mail
