/*
 * Works out the folders that hold the settings file and the address book, from the Windows shell
 * folders or, elsewhere, from the XDG variables. It also builds the two file paths under their
 * Brevano subfolder: settings go under the common folder and the address book under the user's.
 */
#include "core/app/data_dirs.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "core/app/paths.h"

#ifdef _WIN32
#include <shlobj.h>
#include <windows.h>
#endif

namespace ambrelo::app {

namespace {

#ifdef _WIN32
std::string shellFolder(int csidl) {
    char buffer[MAX_PATH] = {};
    // A failed lookup returns "", which ensureFolder then refuses.
    if (SHGetFolderPathA(nullptr, csidl, nullptr, SHGFP_TYPE_CURRENT, buffer) != S_OK) return {};
    return buffer;
}
#else
std::string trimTrailingSeparators(std::string dir) {
    while (dir.size() > 1 && (dir.back() == '/' || dir.back() == '\\')) dir.pop_back();
    return dir;
}

// An XDG base folder: the variable when it holds an absolute path, else
// $HOME/<fallback>.
std::string xdgFolder(const char* variable, const char* fallback) {
    const char* value = std::getenv(variable);
    // A relative or empty value is ignored: with the variable unset and HOME="/home/u/",
    // XDG_CONFIG_HOME yields "/home/u/.config".
    if (value && value[0] == '/') return trimTrailingSeparators(value);
    const char* home = std::getenv("HOME");
    // An unset or empty HOME falls back to /tmp.
    std::string base = home && home[0] ? home : "/tmp";
    return trimTrailingSeparators(base) + "/" + fallback;
}
#endif

std::string dataSubFolder(const std::string& dir) {
    return dir + kPathSep + kDataSubFolder;
}

}  // namespace

std::string GetCommonAppDataDir() {
#ifdef _WIN32
    return shellFolder(CSIDL_COMMON_APPDATA);
#else
    return xdgFolder("XDG_CONFIG_HOME", ".config");
#endif
}

std::string GetUserAppDataDir() {
#ifdef _WIN32
    return shellFolder(CSIDL_APPDATA);
#else
    return xdgFolder("XDG_DATA_HOME", ".local/share");
#endif
}

bool ensureFolder(const std::string& path) {
    if (path.empty()) return false;
    std::error_code ec;
    // The error code is dropped because only the existence check that follows decides, so a folder
    // that already exists still counts as success.
    std::filesystem::create_directories(path, ec);
    return FolderExists(path);
}

void VerifDossierBrevanoUser(const AppState& state) {
    ensureFolder(dataSubFolder(state.UserDataDir));
}

void VerifDossierBrevanoAll(const AppState& state) {
    ensureFolder(dataSubFolder(state.CommonDataDir));
}

std::string settingsFilePath(const AppState& state) {
    return dataSubFolder(state.CommonDataDir) + kPathSep + kSettingsFileName;
}

std::string addressBookFilePath(const AppState& state) {
    return dataSubFolder(state.UserDataDir) + kPathSep + kAddressBookFileName;
}

}  // namespace ambrelo::app
