// Settings files may be edited by hand: reading and updating must survive
// any bytes and keep everything but the updated line.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "core/app/ini_document.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    ambrelo::app::IniDocument document(text);
    if (document.bytes() != text) std::abort();
    document.get("Account", "cmbServer");
    document.set("Account", "cmbServer", "smtp.example.org");
    const ambrelo::app::IniDocument reread(document.bytes());
    if (reread.get("Account", "cmbServer") != std::optional<std::string>("smtp.example.org")) std::abort();
    return 0;
}
