#pragma once

#include <string>
#include <string_view>

namespace ambrelo::app {

// The settings file and the address book keep the byte layout of the
// Windows ANSI code page (Windows-1252) so that files move between the
// Windows and Linux builds unchanged; the program itself works in UTF-8.

// One Windows-1252 byte as a Unicode code point.
char32_t cp1252Decode(unsigned char byte);

// The Windows-1252 byte of a code point, or -1 when the page has none.
int cp1252Encode(char32_t codePoint);

// Windows-1252 bytes to UTF-8. The five bytes the code page leaves undefined
// (0x81, 0x8D, 0x8F, 0x90, 0x9D) map to the C1 controls of the same number,
// as Windows does, so every byte string survives a round trip.
std::string cp1252ToUtf8(std::string_view bytes);

// UTF-8 to Windows-1252. A character the code page cannot hold, or a byte
// that is not valid UTF-8, becomes '?'.
std::string utf8ToCp1252(std::string_view text);

}  // namespace ambrelo::app
