#pragma once

#include <string_view>

#include "core/app/app_state.h"

namespace ambrelo::mail {
class AccountSettings;
}
namespace ambrelo::registry {
class cRegistryKey;
}

namespace ambrelo::app {

// A settings text as a flag: "True" or "False" in any letter case, or a
// number (non-zero is true). Anything else is false.
bool boolFromText(std::string_view text);

// The text a flag is saved as: "True" or "False".
const char* textFromBool(bool value);

// Reads the settings once at start: the server list from the system's mail
// accounts, the account fields from the settings file (the first server
// chosen when none is set), then the three widget flags of section
// "Options". The keyring is not asked here: the password is looked up when
// it is needed, off the user-interface thread. Without "IsNotMyMail" this is a first use:
// `IsFirstUse` is set and the three flags are false.
void LoadOptions(AppState& state, mail::AccountSettings& account, registry::cRegistryKey& registry);

// Writes "IsNotMyMail", "IsLimited" and "IsErase" to section "Options".
// Failures are ignored: the flags then last for this run only.
void SaveOptions(const AppState& state);

}  // namespace ambrelo::app
