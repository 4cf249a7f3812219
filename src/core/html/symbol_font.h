#pragma once
// The Symbol font (and LibreOffice's OpenSymbol, which follows it) draws
// Greek letters, mathematical signs and the list bullet at the code points
// of Latin letters and punctuation. Word processors write those characters
// as bytes of the font, or as U+F020..U+F0FF; a mail reader has no such
// font, so they are read as the Unicode characters they show.

#include <string_view>

namespace ambrelo::html {

// Whether a font of this name and charset lays its glyphs out as Symbol does.
bool isSymbolFont(std::string_view name, int charset);

// The Unicode character the Symbol font shows for `unit` (a byte of the font,
// or its private-use form U+F0xx); `unit` itself when the font has nothing
// there or the unit is neither.
char16_t symbolToUnicode(char16_t unit);

}  // namespace ambrelo::html
