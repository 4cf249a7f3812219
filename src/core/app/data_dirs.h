#pragma once

#include <string>

#include "core/app/app_state.h"

namespace ambrelo::app {

inline constexpr const char* kDataSubFolder = "Brevano";
inline constexpr const char* kWebFolderName = "Ambrelo_Web";
inline constexpr const char* kSettingsFileName = "Zir3Adadud.ini";
inline constexpr const char* kAddressBookFileName = "AdressBook.txt";

// Machine-wide settings folder: $XDG_CONFIG_HOME, else ~/.config (the
// common application data folder on Windows). No trailing separator.
std::string GetCommonAppDataDir();

// The user's data folder: $XDG_DATA_HOME, else ~/.local/share (the roaming
// application data folder on Windows). No trailing separator.
std::string GetUserAppDataDir();

// Make sure <dir>/Brevano exists, creating its parents too. Failures are
// ignored: the files kept there then simply cannot be read or written.
void VerifDossierBrevanoUser(const AppState& state);
void VerifDossierBrevanoAll(const AppState& state);

// <CommonDataDir>/Brevano/Zir3Adadud.ini and <UserDataDir>/Brevano/AdressBook.txt.
std::string settingsFilePath(const AppState& state);
std::string addressBookFilePath(const AppState& state);

// Creates a folder and its parents; false when it does not exist afterwards.
bool ensureFolder(const std::string& path);

}  // namespace ambrelo::app
