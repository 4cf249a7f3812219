// The SMTP password in the Windows Credential Manager, checked against the
// system's own credential functions.
#include <gtest/gtest.h>

#include <windows.h>
#include <wincred.h>

#include <optional>
#include <string>

#include "core/mail/secret_store.h"

namespace ambrelo::mail {
namespace {

// What the Credential Manager itself holds under a target, or nullopt.
std::optional<std::string> storedBlob(const std::string& target) {
    // CredReadA allocates the credential, so it is freed with CredFree only after the blob has
    // been copied out.
    PCREDENTIALA credential = nullptr;
    if (!CredReadA(target.c_str(), CRED_TYPE_GENERIC, 0, &credential)) return std::nullopt;
    // The blob is taken by its byte count, not as a NUL-ended string, so stored bytes come back
    // exactly.
    std::string blob(reinterpret_cast<const char*>(credential->CredentialBlob),
                     credential->CredentialBlobSize);
    CredFree(credential);
    return blob;
}

// Test programs run side by side against one Credential Manager: each test
// keeps to user names of its own.
std::string testUser(const char* who) {
    // For example, testUser("anne") in WritesReadsBackReplacesAndErases gives
    // "anne.WritesReadsBackReplacesAndErases".
    return std::string(who) + "." + ::testing::UnitTest::GetInstance()->current_test_info()->name();
}

class CredentialStoreTest : public ::testing::Test {
protected:
    // All three keys are erased after every test, even ones it never stored. This relies on
    // erasing an absent entry succeeding.
    void TearDown() override {
        for (const SecretKey& key : {anne, anneElsewhere, bob}) EXPECT_TRUE(secrets->erase(key).ok());
    }

    std::unique_ptr<SecretStore> secrets = makeSystemSecretStore();
    // anne and anneElsewhere share a user on different servers, while anne and bob share a server
    // with different users.
    const SecretKey anne{"smtp.example.org:587", testUser("anne")};
    const SecretKey anneElsewhere{"mail.example.net", testUser("anne")};
    const SecretKey bob{"smtp.example.org:587", testUser("bob")};
};

TEST_F(CredentialStoreTest, WritesReadsBackReplacesAndErases) {
    // The password mixes multi-byte escapes, double quotes, ';', '=' and a backslash, none of
    // which may be altered on the way.
    const std::string password = "p\xC3\xA2t\xC3\xA9 \xE2\x82\xAC \"quoted\" ; = \\";
    ASSERT_TRUE(secrets->store(anne, password));
    // The Credential Manager target is a fixed prefix, then the user, then '@' and the server.
    EXPECT_EQ(storedBlob("Ambrelo SMTP/" + anne.user + "@smtp.example.org:587"), password);

    // lookup has two layers: the outer one carries a failure with its message, and the inner
    // optional says whether a password exists.
    auto found = secrets->lookup(anne);
    ASSERT_TRUE(found) << found.error().message;
    EXPECT_EQ(found->value_or("<none>"), password);

    // Storing under the same key replaces the earlier password.
    ASSERT_TRUE(secrets->store(anne, "changed"));
    EXPECT_EQ(secrets->lookup(anne)->value_or("<none>"), "changed");

    ASSERT_TRUE(secrets->erase(anne));
    // After erasing, lookup still succeeds but holds an empty optional.
    found = secrets->lookup(anne);
    ASSERT_TRUE(found);
    EXPECT_FALSE(found->has_value());
    EXPECT_FALSE(storedBlob("Ambrelo SMTP/" + anne.user + "@smtp.example.org:587"));
    EXPECT_TRUE(secrets->erase(anne)) << "erasing what is not there succeeds";
}

TEST_F(CredentialStoreTest, EachServerAndUserHasItsOwnPassword) {
    ASSERT_TRUE(secrets->store(anne, "one"));
    ASSERT_TRUE(secrets->store(anneElsewhere, "two"));
    EXPECT_EQ(secrets->lookup(anne)->value_or(""), "one");
    EXPECT_EQ(secrets->lookup(anneElsewhere)->value_or(""), "two");
    EXPECT_FALSE(secrets->lookup(bob)->has_value());

    ASSERT_TRUE(secrets->erase(anneElsewhere));
    EXPECT_EQ(secrets->lookup(anne)->value_or(""), "one");
}

TEST_F(CredentialStoreTest, AnEmptyPasswordIsStoredAsEmpty) {
    // An empty password differs from no password: the inner optional is set and holds "".
    ASSERT_TRUE(secrets->store(bob, ""));
    const auto found = secrets->lookup(bob);
    ASSERT_TRUE(found);
    ASSERT_TRUE(found->has_value());
    EXPECT_EQ(**found, "");
}

}  // namespace
}  // namespace ambrelo::mail
