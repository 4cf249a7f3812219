// Thunderbird's prefs.js is outside input: its parser and the account
// mapping must survive any bytes.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "core/registry/prefs_js.h"
#include "core/registry/thunderbird_accounts.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    ambrelo::registry::smtpAccountsFromPrefs(ambrelo::registry::parsePrefsJs(text));
    return 0;
}
