#pragma once
// Which of a word processor's three sets of character properties governs a
// character: Latin text, East Asian text (\dbch), or the complex scripts
// written right to left or shaped (\rtlch).

#include <cstdint>

namespace ambrelo::html {

enum class Script : std::uint8_t { Latin, Asian, Complex };

// The script of a UTF-16 unit. Spaces, digits and punctuation belong to the
// text around them: in a right-to-left run (\rtlch) they take the complex
// script's properties, elsewhere the Latin ones. A low surrogate has no
// script of its own; it reads as Latin and the caller keeps the one of its
// high surrogate.
Script scriptOf(char16_t unit, bool rightToLeft);

}  // namespace ambrelo::html
