#pragma once

#include <map>
#include <string>
#include <string_view>

namespace ambrelo::registry {

// The preferences of a Mozilla prefs.js file: every pref("name", value),
// user_pref(...) or sticky_pref(...) call, later calls overriding earlier
// ones. Strings are unescaped to UTF-8; numbers and booleans keep their
// text. Comments are skipped and anything that does not parse is passed
// over, so any content yields a (possibly empty) map and never fails.
std::map<std::string, std::string> parsePrefsJs(std::string_view text);

}  // namespace ambrelo::registry
