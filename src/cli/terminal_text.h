#pragma once

#include <string>
#include <string_view>

namespace ambrelo::cli {

// `text` safe to print on a terminal: control characters (C0, DEL, C1) and
// bytes that are not UTF-8 are written as \xHH, so that a file name holding
// an escape sequence cannot clear the screen or retitle the window. Valid
// UTF-8 (accents, any script) passes unchanged.
std::string printable(std::string_view text);

}  // namespace ambrelo::cli
