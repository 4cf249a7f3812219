#pragma once
// Code pages as rich text uses them: the Windows-1252 system page, the
// font charsets of RTF and their code pages, and UTF-8/UTF-16 conversions.

#include <string>
#include <string_view>

namespace ambrelo::html {

inline constexpr int kSystemCodePage = 1252;

// The Windows code page of an RTF font charset (\fcharsetN); 0 when the
// charset names no code page of its own (the document's \ansicpg applies).
int codePageOfCharset(int charset);

// Whether the system code page can show this UTF-16 unit.
bool inSystemCodePage(char16_t unit);

// Whether `b` starts a two-byte character in a double-byte code page.
bool isLeadByte(int codePage, unsigned char b);

// Bytes of code page `codePage` to UTF-16; undecodable bytes become U+FFFD.
std::u16string decodeCodePage(int codePage, std::string_view bytes);

// Appends the bytes of `c` in `codePage` to `out`; false (and `out` left
// unchanged) when that code page has no such character.
bool encodeCodePage(int codePage, char32_t c, std::string& out);

std::string toUtf8(std::u16string_view text);       // lone surrogates -> U+FFFD
std::u16string fromUtf8(std::string_view text);     // bad sequences -> U+FFFD
bool isValidUtf8(std::string_view text);

}  // namespace ambrelo::html
