/*
 * Checks where the data folders come from. Absolute XDG variables are used as given; otherwise the
 * usual folders under HOME are used. The Brevano folders must be created with their parents and
 * give the settings and address book paths. ScopedEnv sets or unsets a variable for one test and
 * restores the earlier value afterwards.
 */
#include <gtest/gtest.h>

#include <stdlib.h>

#include <cstdlib>
#include <filesystem>

#include "core/app/data_dirs.h"
#include "core/app/paths.h"
#include "support/temp_dir.h"

using namespace ambrelo::app;
using ambrelo::test::TempDir;

namespace {

// Sets an environment variable for the length of a test.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const char* value) : m_name(name) {
        // Keeps the earlier value for the destructor to put back.
        if (const char* old = std::getenv(name)) m_old = old;
        // A null value unsets the variable instead of setting it.
        if (value) ::setenv(name, value, 1);
        else ::unsetenv(name);
    }
    ~ScopedEnv() {
        if (m_old.empty()) ::unsetenv(m_name);
        else ::setenv(m_name, m_old.c_str(), 1);
    }

private:
    const char* m_name;
    std::string m_old;
};

}  // namespace

TEST(DataDirs, FollowTheXdgVariables) {
    TempDir dir;
    ScopedEnv config("XDG_CONFIG_HOME", (dir / "config/").c_str());
    ScopedEnv data("XDG_DATA_HOME", (dir / "data").c_str());
    EXPECT_EQ(GetCommonAppDataDir(), dir / "config");  // no trailing separator
    EXPECT_EQ(GetUserAppDataDir(), dir / "data");
}

TEST(DataDirs, FallBackToHomeWhenUnsetOrRelative) {
    ScopedEnv home("HOME", "/home/someone");
    ScopedEnv config("XDG_CONFIG_HOME", nullptr);
    // An unset variable and a relative one both fall back to the folders under HOME.
    ScopedEnv data("XDG_DATA_HOME", "relative/path");
    EXPECT_EQ(GetCommonAppDataDir(), "/home/someone/.config");
    EXPECT_EQ(GetUserAppDataDir(), "/home/someone/.local/share");
}

TEST(DataDirs, BrevanoFoldersAreMadeWithTheirParents) {
    TempDir dir;
    AppState state;
    state.CommonDataDir = dir / "fresh/.config";
    state.UserDataDir = dir / "fresh/.local/share";
    // Neither "fresh" nor anything below it exists yet, so both calls must create whole chains of
    // folders.
    VerifDossierBrevanoAll(state);
    VerifDossierBrevanoUser(state);
    EXPECT_TRUE(FolderExists(dir / "fresh/.config/Brevano"));
    EXPECT_TRUE(FolderExists(dir / "fresh/.local/share/Brevano"));
    EXPECT_EQ(settingsFilePath(state), dir / "fresh/.config/Brevano/Zir3Adadud.ini");
    EXPECT_EQ(addressBookFilePath(state), dir / "fresh/.local/share/Brevano/AdressBook.txt");
    VerifDossierBrevanoAll(state);  // a second time is harmless
    EXPECT_TRUE(FolderExists(dir / "fresh/.config/Brevano"));
}
