/*
 * Tests ReadIni and WriteIni against files written by hand or by Windows, and tests the
 * ReplaceText helper. Reading matches names in any case and trims blanks. It drops outer quotes,
 * lets the first duplicate key and first matching section win, and cuts values to 99 characters.
 * Writing changes only the matched line or inserts into the first matching section, and creates
 * the file in CR LF for the owner only. It stores Windows-1252, flattens typed line breaks,
 * refuses bad names, leaves nothing on failure and writes through links.
 */
#include <gtest/gtest.h>

#include <string>

#include "core/app/misc_ini.h"
#include "core/mail/settings_test_support.h"

namespace ambrelo::app {
namespace {

using ambrelo::test::TempDir;
using testing_support::readBytes;
using testing_support::writeBytes;

// A file as the Windows profile service and people leave them: a key before
// any section, comments, blank lines, mixed-case names, duplicate keys and
// sections, blanks around '=', quotes, LF-only and CR LF lines mixed.
const std::string kWindowsFile =
    "stray=before any section\r\n"
    "; settings of the mail box\r\n"
    "\r\n"
    "[Account]\r\n"
    "CmbServer = smtp.example.org \r\n"
    "txtUsername=first\r\n"
    "TXTUSERNAME=second\r\n"
    "txtfromname=\"  Anne Martin  \"\r\n"
    "\r\n"
    "; options follow\r\n"
    "[options]\n"
    "IsNotMyMail=True\n"
    "[Account]\r\n"
    "txtfromaddress=shadowed@example.org\r\n";

class IniFileTest : public ::testing::Test {
protected:
    TempDir folder;
    // Each test starts with no settings file, in its own temporary folder.
    std::string ini = folder.file("Zir3Adadud.ini");
};

TEST_F(IniFileTest, ReadsWindowsProfileSemantics) {
    writeBytes(ini, kWindowsFile);
    struct Case { const char* section; const char* key; const char* expected; };
    const Case cases[] = {
        {"Account", "cmbServer", "smtp.example.org"},   // names in any case, blanks trimmed
        {"ACCOUNT", "txtusername", "first"},             // first duplicate wins
        {"Account", "txtfromname", "Anne Martin"},       // quotes dropped, then trimmed
        {"Options", "isnotmymail", "True"},              // LF-only lines
        {"Account", "txtfromaddress", ""},               // only the first section counts
        {"Account", "stray", ""},                        // before any section: nowhere
        {"Missing", "cmbServer", ""},
        {"Account", "missing", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ReadIni(ini, c.section, c.key), c.expected) << c.section << "/" << c.key;
    }
}

TEST_F(IniFileTest, UpdatesChangeOnlyTheirOwnLine) {
    writeBytes(ini, kWindowsFile);
    // Section and key match in any case. Only the first matching line changes, and the duplicate
    // below it stays.
    ASSERT_TRUE(WriteIni(ini, "account", "TXTUSERNAME", "changed"));
    // A new key goes at the end of the first matching section, after IsNotMyMail, and gets CR LF
    // even though that section uses LF alone.
    ASSERT_TRUE(WriteIni(ini, "Options", "IsErase", "False"));
    // An empty value still writes "txtPassword=". It is placed after the section's last entry,
    // before the blank line that ends it.
    ASSERT_TRUE(WriteIni(ini, "Account", "txtPassword", ""));
    // A missing section is appended at the end of the file, after a blank line.
    ASSERT_TRUE(WriteIni(ini, "New", "k", "v"));

    const std::string expected =
        "stray=before any section\r\n"
        "; settings of the mail box\r\n"
        "\r\n"
        "[Account]\r\n"
        "CmbServer = smtp.example.org \r\n"
        "txtUsername=changed\r\n"
        "TXTUSERNAME=second\r\n"
        "txtfromname=\"  Anne Martin  \"\r\n"
        "txtPassword=\r\n"
        "\r\n"
        "; options follow\r\n"
        "[options]\n"
        "IsNotMyMail=True\n"
        "IsErase=False\r\n"
        "[Account]\r\n"
        "txtfromaddress=shadowed@example.org\r\n"
        "\r\n"
        "[New]\r\n"
        "k=v\r\n";
    EXPECT_EQ(readBytes(ini), expected);
    EXPECT_EQ(ReadIni(ini, "Account", "txtUsername"), "changed");
}

TEST_F(IniFileTest, FirstWriteCreatesTheFileInCrLf) {
    EXPECT_EQ(ReadIni(ini, "Account", "cmbServer"), "");
    ASSERT_TRUE(WriteIni(ini, "Account", "cmbServer", "my.own.server"));
    ASSERT_TRUE(WriteIni(ini, "Account", "txtfromname", "Anne"));
    ASSERT_TRUE(WriteIni(ini, "Options", "IsNotMyMail", "False"));
    // Every section after the first is preceded by a blank line; the first one starts the file.
    EXPECT_EQ(readBytes(ini),
              "[Account]\r\ncmbServer=my.own.server\r\ntxtfromname=Anne\r\n"
              "\r\n[Options]\r\nIsNotMyMail=False\r\n");
    EXPECT_EQ(ReadIni(ini, "Account", "cmbServer"), "my.own.server");
#ifndef _WIN32  // Windows keeps the file private through the profile folder's rights
    namespace fs = std::filesystem;
    // Only the owner may read and write the new file.
    EXPECT_EQ(fs::status(ini).permissions(), fs::perms::owner_read | fs::perms::owner_write);
#endif
}

TEST_F(IniFileTest, UnterminatedLastLineGetsALineEndBeforeAnInsert) {
    writeBytes(ini, "[Account]\r\ncmbServer=a");
    // The missing CR LF after "cmbServer=a" is added first, so the two entries do not merge.
    ASSERT_TRUE(WriteIni(ini, "Account", "txtUsername", "u"));
    EXPECT_EQ(readBytes(ini), "[Account]\r\ncmbServer=a\r\ntxtUsername=u\r\n");
}

TEST_F(IniFileTest, ValuesAreCutTrimmedAndCleaned) {
    const std::string longValue(120, 'x');
    ASSERT_TRUE(WriteIni(ini, "Account", "long", longValue));
    ASSERT_TRUE(WriteIni(ini, "Account", "spaced", "   padded value   "));
    // The NUL byte and the over-long "cut" value are written as raw bytes, around WriteIni.
    writeBytes(ini, readBytes(ini) + "nul=a" + std::string(1, '\0') + "b\r\n"
                    "cut=" + std::string(98, 'y') + "  z\r\n");
    // The 120-character value reads back as its first 99 characters.
    EXPECT_EQ(ReadIni(ini, "Account", "long"), std::string(99, 'x'));
    EXPECT_EQ(ReadIni(ini, "Account", "spaced"), "padded value");
    // The NUL byte is dropped from the value read.
    EXPECT_EQ(ReadIni(ini, "Account", "nul"), "ab");
    // "cut" holds 98 y's, two spaces and a z, 101 characters in all. Cutting at 99 keeps the y's
    // and one space, and trimming then removes that space.
    EXPECT_EQ(ReadIni(ini, "Account", "cut"), std::string(98, 'y'));  // cut, then trimmed
}

TEST_F(IniFileTest, StoresWindows1252Bytes) {
    ASSERT_TRUE(WriteIni(ini, "Account", "txtfromname", "Zoé €"));
    // Each character is stored as one Windows-1252 byte and reads back as the same UTF-8.
    EXPECT_EQ(readBytes(ini), "[Account]\r\ntxtfromname=Zo\xE9 \x80\r\n");
    EXPECT_EQ(ReadIni(ini, "Account", "txtfromname"), "Zoé €");
    ASSERT_TRUE(WriteIni(ini, "Account", "other", "漢"));  // not in the code page
    EXPECT_EQ(ReadIni(ini, "Account", "other"), "?");
}

TEST_F(IniFileTest, TypedLineBreaksCannotAddEntries) {
    ASSERT_TRUE(WriteIni(ini, "Account", "cmbServer", "evil\r\n[Options]\r\nIsNotMyMail=True"));
    // Each CR LF is written as two spaces, so the value stays on one line and no Options entry
    // appears.
    EXPECT_EQ(ReadIni(ini, "Options", "IsNotMyMail"), "");
    EXPECT_EQ(ReadIni(ini, "Account", "cmbServer"), "evil  [Options]  IsNotMyMail=True");
    // A ']' in a section name, an '=' in a key or an empty key makes the write fail.
    EXPECT_FALSE(WriteIni(ini, "Acc]ount", "k", "v"));
    EXPECT_FALSE(WriteIni(ini, "Account", "k=x", "v"));
    EXPECT_FALSE(WriteIni(ini, "Account", "", "v"));
}

TEST_F(IniFileTest, FailedWriteLeavesNothingBehind) {
    // The missing folder is not created, so the write fails.
    EXPECT_FALSE(WriteIni(folder.file("missing/Zir3Adadud.ini"), "Account", "k", "v"));
    std::filesystem::create_directory(ini);  // the name is taken by a folder
    EXPECT_FALSE(WriteIni(ini, "Account", "k", "v"));
    // Neither failure left a temporary or partial file: the folder holds only the folder that took
    // the file's name.
    EXPECT_EQ(testing_support::entriesIn(folder.path()), 1u);
}

TEST_F(IniFileTest, LinkedFileIsUpdatedWhereItLives) {
#ifdef _WIN32
    GTEST_SKIP() << "symbolic links need an administrator or developer mode on Windows";
#endif
    const std::string target = folder.file("dotfiles.ini");
    writeBytes(target, "[Account]\r\ncmbServer=a\r\n");
    // ini becomes a symbolic link to the target file.
    std::filesystem::create_symlink(target, ini);
    ASSERT_TRUE(WriteIni(ini, "Account", "cmbServer", "b"));
    // The link is still a link and the target holds the new value, so the write changed the file
    // the link points to and not the link itself.
    EXPECT_TRUE(std::filesystem::is_symlink(ini));
    EXPECT_EQ(readBytes(target), "[Account]\r\ncmbServer=b\r\n");
}

TEST(ReplaceText, ReplacesLikeTheUsualRoutine) {
    struct Case {
        const char* text; const char* find; const char* with;
        long start; long count; bool textCompare; const char* expected;
    };
    // start is 1-based and a count of -1 means every match. A start of 0 or past the end, an empty
    // find text or a count of 0 leave the text as it is. textCompare makes matching
    // case-insensitive. Inserted text is not searched again, so "aaa" becomes six a's.
    const Case cases[] = {
        {"a-b-c", "-", "+", 1, -1, false, "a+b+c"},
        {"a-b-c", "-", "", 1, 1, false, "ab-c"},
        {"a-b-c", "-", "+", 3, -1, false, "a-b+c"},
        {"aXbxc", "x", "_", 1, -1, false, "aXb_c"},
        {"aXbxc", "x", "_", 1, -1, true, "a_b_c"},
        {"abc", "", "z", 1, -1, false, "abc"},
        {"abc", "b", "z", 0, -1, false, "abc"},
        {"abc", "b", "z", 9, -1, false, "abc"},
        {"aaa", "a", "aa", 1, -1, false, "aaaaaa"},
        {"abc", "b", "z", 1, 0, false, "abc"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ReplaceText(c.text, c.find, c.with, c.start, c.count, c.textCompare), c.expected)
            << c.text << " / " << c.find << " from " << c.start;
    }
}

}  // namespace
}  // namespace ambrelo::app
