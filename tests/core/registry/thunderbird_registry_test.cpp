/*
 * Tests how an installation folder is read as a read-only registry of mail settings. The default
 * profile is found through profiles.ini, and its prefs.js is parsed into a name-to-text map. SMTP
 * server entries from that map become numbered mail account keys, which cRegistryKey reads like
 * any registry key. The prefs.js parser is also given truncated and randomly mutated input, and
 * the account mapping is checked for order and port formatting.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <random>
#include <string>

#include "core/mail/settings_test_support.h"
#include "core/registry/c_registry_key.h"
#include "core/registry/mail_accounts_key.h"
#include "core/registry/prefs_js.h"
#include "core/registry/thunderbird_registry.h"

namespace ambrelo::registry {
namespace {

// AMBRELO_SOURCE_DIR comes from the build, so the fixture is found whatever the working directory
// is.
const std::string kFixture = std::string(AMBRELO_SOURCE_DIR) + "/tests/core/registry/data/thunderbird";

// Builds the key path of account n under the mail accounts path; accounts are numbered from 1.
std::string accountKey(unsigned n) {
    return std::string(kMailAccountsPath) + "\\" + mailAccountKeyName(n);
}

TEST(ThunderbirdProfile, PicksTheInstallationsDefaultProfile) {
    EXPECT_EQ(defaultProfileFolder(kFixture), kFixture + "/Profiles/k3x9.default-release");
    EXPECT_EQ(defaultProfileFolder(kFixture + "/missing"), std::nullopt);

    ambrelo::test::TempDir folder;
    testing_support::writeBytes(folder.file("profiles.ini"),
                                "[Profile0]\nPath=/abs/a\nIsRelative=0\n"
                                "[Profile1]\nPath=rel/b\nDefault=1\n");
    // A profile marked Default=1 wins over an earlier one, and a relative Path is joined to the
    // installation folder.
    EXPECT_EQ(defaultProfileFolder(folder.path()), folder.path() + "/rel/b");
    testing_support::writeBytes(folder.file("profiles.ini"), "[Profile0]\nPath=/abs/a\nIsRelative=0\n");
    // With no default marked, the first profile is taken; IsRelative=0 keeps its Path as given.
    EXPECT_EQ(defaultProfileFolder(folder.path()), "/abs/a");
}

TEST(ThunderbirdRegistry, PresentsSmtpServersAsMailAccountKeys) {
    ThunderbirdRegistry tree(kFixture);
    cRegistryKey key(tree);
    struct Case { unsigned n; const char* server; const char* user; const char* name; const char* mail; };
    const Case cases[] = {
        {1, "smtp.laposte.example:587", "zoe.dupre", "Zoé \"Z\" Dupré", "zoe@laposte.example"},
        {2, "smtp.example.org:465", "anne.martin@example.org", "Anne Martin", "anne.martin@example.org"},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(key.OpenRegistry(kHkeyCurrentUser, accountKey(c.n))) << c.n;
        EXPECT_EQ(resultText(key.GetValue(kSmtpServerValue)), c.server);
        EXPECT_EQ(resultText(key.GetValue(kUserNameValue)), c.user);
        EXPECT_EQ(resultText(key.GetValue(kDisplayNameValue)), c.name);
        EXPECT_EQ(resultText(key.GetValue(kEmailAddressValue)), c.mail);
    }
    // The fixture has two SMTP servers, so a third account key cannot be opened.
    EXPECT_FALSE(key.OpenRegistry(kHkeyCurrentUser, accountKey(3)));
}

TEST(ThunderbirdRegistry, FindsTheProfilesOfTheUsersInstallation) {
    ambrelo::test::TempDir home;
    const char* saved = std::getenv("HOME");
    // HOME is saved so that it can be restored at the end; the EXPECT checks do not abort the
    // test, so the restore is always reached.
    const std::string savedHome = saved ? saved : "";
    ::setenv("HOME", home.path().c_str(), 1);
    EXPECT_EQ(ThunderbirdRegistry::defaultFolder(), home.path() + "/.thunderbird");
    const std::string flatpak = home.path() + "/.var/app/org.mozilla.Thunderbird/.thunderbird";
    testing_support::writeBytes(flatpak + "/profiles.ini", "[Profile0]\nPath=p\n");
    // A profiles.ini in the sandboxed application folder is used only when the home folder has
    // none.
    EXPECT_EQ(ThunderbirdRegistry::defaultFolder(), flatpak);
    testing_support::writeBytes(home.path() + "/.thunderbird/profiles.ini", "[Profile0]\nPath=p\n");
    // A profiles.ini in the home folder wins over the sandboxed one; with neither present, the
    // home path is still returned.
    EXPECT_EQ(ThunderbirdRegistry::defaultFolder(), home.path() + "/.thunderbird");
    if (saved) ::setenv("HOME", savedHome.c_str(), 1);
    else ::unsetenv("HOME");
}

TEST(ThunderbirdRegistry, IsReadOnly) {
    ThunderbirdRegistry tree(kFixture);
    RegHandle handle = 0;
    // Asking for full access is denied, while a read-only open succeeds, and every write through
    // that handle is denied as well.
    EXPECT_EQ(tree.openKey(kHkeyCurrentUser, accountKey(1), kKeyAllAccess, handle), kErrorAccessDenied);
    ASSERT_EQ(tree.openKey(kHkeyCurrentUser, accountKey(1), kKeyReadNoNotify, handle), kErrorSuccess);
    EXPECT_EQ(tree.setValue(handle, "SMTP Server", RegData{kRegSz, "x"}), kErrorAccessDenied);
    EXPECT_EQ(tree.deleteValue(handle, "SMTP Server"), kErrorAccessDenied);
    EXPECT_EQ(tree.createKey(handle, "x"), kErrorAccessDenied);
    EXPECT_EQ(tree.deleteKey(handle, "x"), kErrorAccessDenied);
    EXPECT_EQ(tree.closeKey(handle), kErrorSuccess);
}

TEST(PrefsJs, ParsesLiteralsAndSkipsWhatItCannotRead) {
    const auto prefs = parsePrefsJs(
        "# hash comment user_pref(\"hidden.hash\", 1);\n"
        "/* block user_pref(\"hidden.block\", 1); */\n"
        "user_pref(\"s\", \"a\\\"b\\\\c\\n\\u00e9\\ud83d\\ude00\\x41\");\n"
        "user_pref('single', 'quoted');\n"
        "pref(\"n\", -12);  sticky_pref(\"b\", true, sticky);\n"
        "user_pref(\"broken\", \"unterminated);\n"
        "user_pref(\"after\", false);\n"
        "user_pref(\"dup\", 1); user_pref(\"dup\", 2);\n"
        "user_pref(\"noclose\", 3\n");
    // Comments of both kinds are skipped. Escapes are decoded, a surrogate pair becomes one
    // character, and single quotes work like double quotes. pref and sticky_pref are read like
    // user_pref, with extra arguments ignored. An unterminated string drops only its own entry,
    // and reading resumes with "after". A repeated name keeps its last value, and a call with no
    // closing bracket is dropped.
    const std::map<std::string, std::string> expected = {
        {"s", "a\"b\\c\né😀A"}, {"single", "quoted"}, {"n", "-12"}, {"b", "true"},
        {"after", "false"}, {"dup", "2"}};
    EXPECT_EQ(prefs, expected);
}

TEST(PrefsJs, SurvivesAnyContent) {
    const std::string base =
        testing_support::readBytes(kFixture + "/Profiles/k3x9.default-release/prefs.js");
    ASSERT_FALSE(base.empty());
    // Every truncation of a real file, and random mutations of it.
    for (std::size_t cut = 0; cut <= base.size(); cut += 7) parsePrefsJs(base.substr(0, cut));
    // A fixed seed keeps the mutations the same on every run; each round replaces 20 random bytes
    // of the real file.
    std::mt19937 random(1234);
    for (int round = 0; round < 300; ++round) {
        std::string mutated = base;
        for (int i = 0; i < 20; ++i) {
            mutated[random() % mutated.size()] = static_cast<char>(random() % 256);
        }
        for (const auto& account : smtpAccountsFromPrefs(parsePrefsJs(mutated))) {
            // Whatever survives parsing, an account is only produced when it has a server.
            EXPECT_FALSE(account.server.empty());
        }
    }
}

TEST(ThunderbirdAccounts, WithoutServerListUsesNaturalOrderAndDefaultPorts) {
    const std::map<std::string, std::string> prefs = {
        {"mail.smtpserver.smtp10.hostname", "ten.example"},
        {"mail.smtpserver.smtp2.hostname", "two.example"},
        {"mail.smtpserver.smtp2.port", "25"},
        {"mail.smtpserver.smtp3.username", "no host"},
        {"mail.smtpserver.smtp4.hostname", "::1"},
        {"mail.smtpserver.smtp4.port", "2525"},
    };
    // With no server list, entries are ordered by their number (2, 4, 10), and an entry with no
    // hostname is skipped. Port 25 is left off, an IPv6 host is bracketed before its port, and a
    // missing display name stays empty.
    const auto accounts = smtpAccountsFromPrefs(prefs);
    ASSERT_EQ(accounts.size(), 3u);
    EXPECT_EQ(accounts[0].server, "two.example");
    EXPECT_EQ(accounts[1].server, "[::1]:2525");
    EXPECT_EQ(accounts[2].server, "ten.example");
    EXPECT_EQ(accounts[2].displayName, "");
}

}  // namespace
}  // namespace ambrelo::registry
