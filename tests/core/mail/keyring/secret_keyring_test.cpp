/*
 * Runs the system secret store and AccountSettings against a real keyring session that the test
 * script starts, or against no session at all. Environment variables tell which case this run is
 * in, and each test skips itself unless its case is the one set.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "core/mail/account_settings.h"
#include "core/app/misc_ini.h"
#include "core/mail/secret_store.h"
#include "core/mail/settings_test_support.h"

namespace ambrelo::mail {
namespace {

using testing_support::readBytes;
using testing_support::writeBytes;

// True only when the variable is set to exactly "1"; an unset variable or any other value gives
// false.
bool envIs(const char* name) {
    const char* value = std::getenv(name);
    return value && std::string(value) == "1";
}

// Runs only inside the session the test script starts; a keyring that was
// started but misbehaves fails the tests instead of skipping them.
class KeyringTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (envIs("AMBRELO_KEYRING_ABSENT") || !envIs("AMBRELO_KEYRING_STARTED")) {
            GTEST_SKIP() << "no Secret Service started for this run";
        }
    }

    // A new system store is made for each test, and it is built before SetUp decides whether to
    // skip.
    std::unique_ptr<SecretStore> secrets = makeSystemSecretStore();
    ambrelo::test::TempDir folder;
    std::string ini = folder.file("Zir3Adadud.ini");
};

TEST_F(KeyringTest, StoresReadsBackAndErases) {
    const SecretKey key{"smtp.example.org:587", "anne"};
    const std::string password = "pâté € \"quoted\" ; =";
    // On failure the message comes from a second store call, not from the call being asserted.
    ASSERT_TRUE(secrets->store(key, password)) << secrets->store(key, password).error().message;

    const auto found = secrets->lookup(key);
    ASSERT_TRUE(found);
    EXPECT_EQ(found->value_or("<none>"), password);

    // A missing entry is a successful lookup with no value, which is not the same as a failed
    // call.
    const auto other = secrets->lookup(SecretKey{"smtp.example.org:587", "bob"});
    ASSERT_TRUE(other);
    EXPECT_FALSE(other->has_value());

    // Storing again replaces the value, and erasing leaves no value behind.
    ASSERT_TRUE(secrets->store(key, "changed"));
    EXPECT_EQ(secrets->lookup(key)->value_or(""), "changed");
    ASSERT_TRUE(secrets->erase(key));
    EXPECT_FALSE(secrets->lookup(key)->has_value());
}

TEST_F(KeyringTest, AccountPasswordLivesInTheKeyringNotTheFile) {
    AccountSettings account(ini, *secrets);
    account.fields() = MailAccount{"smtp.x.example", "zoe", "Tr0ub4dor&3", "Zoé", "zoe@x.example"};
    const AccountSaveReport report = account.save();
    EXPECT_EQ(report.password, PasswordKeeping::Keyring);
    // No part of the password appears anywhere in the file's bytes.
    EXPECT_EQ(readBytes(ini).find("Tr0ub4dor"), std::string::npos);
    EXPECT_EQ(app::ReadIni(ini, "Account", "txtPassword"), "");

    AccountSettings next(ini, *secrets);
    next.readFields();
    next.recallPassword();
    EXPECT_EQ(next.fields().txtPassword, "Tr0ub4dor&3");
    EXPECT_FALSE(next.keyringUnavailable());
}

TEST_F(KeyringTest, PlainPasswordOfAnOlderFileIsMigratedOnce) {
    writeBytes(ini, "[Account]\r\ncmbServer=smtp.old.example\r\ntxtPassword=legacy pw\r\n"
                    "txtUsername=bob\r\n");
    AccountSettings account(ini, *secrets);
    account.readFields();
    // After the move the fields still hold the password, so the running session can use it.
    EXPECT_EQ(account.migratePlainPassword(), PasswordMigration::Moved);
    EXPECT_EQ(account.fields().txtPassword, "legacy pw");
    EXPECT_EQ(readBytes(ini), "[Account]\r\ncmbServer=smtp.old.example\r\ntxtPassword=\r\n"
                              "txtUsername=bob\r\n");
    EXPECT_EQ(secrets->lookup(SecretKey{"smtp.old.example", "bob"})->value_or(""), "legacy pw");
}

TEST(NoKeyring, PasswordLastsForTheRunAndTheCallerKnows) {
    if (!envIs("AMBRELO_KEYRING_ABSENT")) GTEST_SKIP() << "runs with no session bus only";
    auto secrets = makeSystemSecretStore();
    const auto stored = secrets->store(SecretKey{"s", "u"}, "pw");
    // With no session bus, the store call fails with the unavailable code. Save then keeps the
    // password for the run only: it stays in the fields but not in the file.
    ASSERT_FALSE(stored);
    EXPECT_EQ(stored.error().code, kSecretStoreUnavailable);

    ambrelo::test::TempDir folder;
    const std::string ini = folder.file("Zir3Adadud.ini");
    AccountSettings account(ini, *secrets);
    account.fields() = MailAccount{"smtp.x", "u", "pw", "N", "n@x"};
    EXPECT_EQ(account.save().password, PasswordKeeping::RunOnly);
    EXPECT_TRUE(account.keyringUnavailable());
    EXPECT_EQ(account.fields().txtPassword, "pw");
    EXPECT_EQ(app::ReadIni(ini, "Account", "txtPassword"), "");
}

}  // namespace
}  // namespace ambrelo::mail
