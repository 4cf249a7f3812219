#pragma once

#include <string_view>

#include "core/app/app_state.h"

namespace ambrelo::app {

// A settings text as a flag: "True" or "False" in any letter case, or a
// number (non-zero is true). Anything else is false.
bool boolFromText(std::string_view text);

// The text a flag is saved as: "True" or "False".
const char* textFromBool(bool value);

// Reads the three widget flags of section "Options" once at start (the
// account is read by mail::AccountSettings::load). Without "IsNotMyMail"
// this is a first use: `IsFirstUse` is set and the three flags are false.
void LoadOptions(AppState& state);

// Writes "IsNotMyMail", "IsLimited" and "IsErase" to section "Options".
// Failures are ignored: the flags then last for this run only.
void SaveOptions(const AppState& state);

}  // namespace ambrelo::app
