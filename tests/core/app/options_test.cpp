/*
 * Tests loading and saving the three option flags in the settings file's Options section. The
 * fixture points CommonDataDir at a temporary folder and creates the data subfolder. load first
 * checks that settingsFilePath names the same file the tests write. With no file, LoadOptions
 * marks a first use and clears every flag. Texts are read by boolFromText and written by
 * textFromBool, and SaveOptions leaves the Account section as it was.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "core/app/data_dirs.h"
#include "core/app/options.h"
#include "core/mail/settings_test_support.h"

namespace ambrelo::app {
namespace {

using testing_support::readBytes;
using testing_support::writeBytes;

class OptionsTest : public ::testing::Test {
protected:
    OptionsTest() {
        state.CommonDataDir = folder.path();
        // The subfolder must exist before a test writes the settings file into it.
        VerifDossierBrevanoAll(state);
    }

    void load() {
        // Compared as paths: Windows joins with "\\", and the temporary
        // folder may end with a separator of its own.
        ASSERT_EQ(std::filesystem::path(settingsFilePath(state)).lexically_normal(),
                  std::filesystem::path(ini).lexically_normal());
        LoadOptions(state);
    }

    ambrelo::test::TempDir folder;
    AppState state;
    // Built by hand so that load can check settingsFilePath against it.
    std::string ini = folder.path() + "/" + kDataSubFolder + "/" + kSettingsFileName;
};

TEST(OptionsText, BooleanTexts) {
    struct Case { const char* text; bool expected; };
    const Case cases[] = {
        {"True", true}, {"TRUE", true}, {"tRuE", true}, {"False", false}, {"FALSE", false},
        {"1", true}, {"-1", true}, {"2.5", true}, {"0", false}, {"0.0", false}, {"-0", false},
        {"", false}, {"yes", false}, {"nan", false}, {"inf", false}, {"0x1", false},
    };
    for (const Case& c : cases) EXPECT_EQ(boolFromText(c.text), c.expected) << c.text;
    EXPECT_STREQ(textFromBool(true), "True");
    EXPECT_STREQ(textFromBool(false), "False");
}

TEST_F(OptionsTest, NoFileIsAFirstUseAndSavesThreeFalse) {
    // Set beforehand to show that LoadOptions clears it.
    state.IsLimited = true;  // whatever was there before
    load();
    EXPECT_TRUE(state.IsFirstUse);
    EXPECT_FALSE(state.IsNotMyMail);
    EXPECT_FALSE(state.IsLimited);
    EXPECT_FALSE(state.IsErase);

    SaveOptions(state);
    // Saving after a first use creates the file with only the Options section, all three flags
    // False.
    EXPECT_EQ(readBytes(ini), "[Options]\r\nIsNotMyMail=False\r\nIsLimited=False\r\nIsErase=False\r\n");
}

TEST_F(OptionsTest, ReadsFlagsAsWrittenByHandOrByOlderVersions) {
    struct Case { const char* options; bool notMyMail; bool limited; bool erase; };
    const Case cases[] = {
        {"IsNotMyMail=True\r\n", true, false, false},
        {"isnotmymail=0\r\nISLIMITED=-1\r\nIsErase=tRuE\r\n", false, true, true},
        {"IsNotMyMail=false\r\nIsLimited=1\r\nIsErase=what\r\n", false, true, false},
    };
    for (const Case& c : cases) {
        // A fresh state per case, so no flag carries over from the case before.
        AppState fresh;
        fresh.CommonDataDir = state.CommonDataDir;
        writeBytes(ini, std::string("[Options]\r\n") + c.options);
        LoadOptions(fresh);
        EXPECT_FALSE(fresh.IsFirstUse) << c.options;
        EXPECT_EQ(fresh.IsNotMyMail, c.notMyMail) << c.options;
        EXPECT_EQ(fresh.IsLimited, c.limited) << c.options;
        EXPECT_EQ(fresh.IsErase, c.erase) << c.options;
    }
}

TEST_F(OptionsTest, SaveUpdatesOptionsAndKeepsTheAccount) {
    writeBytes(ini, "[Account]\r\ncmbServer=typed.example\r\n\r\n[Options]\r\nIsNotMyMail=True\r\n");
    load();
    state.IsLimited = !state.IsLimited;
    state.IsLimited = !state.IsLimited;  // toggled twice: as it was
    state.IsErase = true;
    SaveOptions(state);
    // IsNotMyMail keeps the True it was loaded with, the two missing keys are added after it, and
    // the Account section is unchanged.
    EXPECT_EQ(readBytes(ini),
              "[Account]\r\ncmbServer=typed.example\r\n\r\n"
              "[Options]\r\nIsNotMyMail=True\r\nIsLimited=False\r\nIsErase=True\r\n");
}

}  // namespace
}  // namespace ambrelo::app
