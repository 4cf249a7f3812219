// The data folders on Windows: the shell's own folders, and the program's
// files below them with Windows separators.
#include <gtest/gtest.h>

#include <shlobj.h>
#include <windows.h>

#include <string>

#include "core/app/data_dirs.h"
#include "core/app/paths.h"
#include "support/temp_dir.h"

namespace ambrelo::app {
namespace {

// Asks the shell itself for a CSIDL folder's current path, which is the reference the data-folder
// functions must match. A failing call is recorded as a test failure, and the zeroed buffer then
// gives an empty string.
std::string shellFolder(int csidl) {
    char buffer[MAX_PATH] = {};
    EXPECT_EQ(SHGetFolderPathA(nullptr, csidl, nullptr, SHGFP_TYPE_CURRENT, buffer), S_OK);
    return buffer;
}

// The XDG variable is set only to show it has no effect on Windows. It is cleared again at the end
// so later tests find it unset.
TEST(DataDirsWindows, AreTheShellFoldersWhateverTheXdgVariablesSay) {
    _putenv_s("XDG_CONFIG_HOME", "C:\\elsewhere");
    EXPECT_EQ(GetCommonAppDataDir(), shellFolder(CSIDL_COMMON_APPDATA));
    EXPECT_EQ(GetUserAppDataDir(), shellFolder(CSIDL_APPDATA));
    EXPECT_NE(GetCommonAppDataDir(), GetUserAppDataDir());
    EXPECT_TRUE(FolderExists(GetCommonAppDataDir()));
    EXPECT_TRUE(FolderExists(GetUserAppDataDir()));
    _putenv_s("XDG_CONFIG_HOME", "");
}

TEST(DataDirsWindows, BrevanoFoldersAreMadeWithTheirParents) {
    test::TempDir dir;
    AppState state;
    // None of these parent levels exist yet, so the two Verif calls must create every missing
    // folder down to their own.
    state.CommonDataDir = dir / "fresh\\ProgramData";
    state.UserDataDir = dir / "fresh\\AppData\\Roaming";
    VerifDossierBrevanoAll(state);
    VerifDossierBrevanoUser(state);
    EXPECT_TRUE(FolderExists(dir / "fresh\\ProgramData\\Brevano"));
    EXPECT_TRUE(FolderExists(dir / "fresh\\AppData\\Roaming\\Brevano"));
    EXPECT_EQ(settingsFilePath(state), dir / "fresh\\ProgramData\\Brevano\\Zir3Adadud.ini");
    EXPECT_EQ(addressBookFilePath(state), dir / "fresh\\AppData\\Roaming\\Brevano\\AdressBook.txt");
}

}  // namespace
}  // namespace ambrelo::app
