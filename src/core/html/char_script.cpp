#include "core/html/char_script.h"

namespace ambrelo::html {
namespace {

struct Range {
  char16_t first, last;
  Script script;
};

// Sorted, disjoint; everything outside them is Latin (including spaces,
// digits and ASCII punctuation, which word processors format as Latin).
constexpr Range kRanges[] = {
    {0x0590, 0x08FF, Script::Complex},   // Hebrew, Arabic, Syriac, Thaana, N'Ko
    {0x0900, 0x0DFF, Script::Complex},   // the Indic scripts, Sinhala
    {0x0E00, 0x0EFF, Script::Complex},   // Thai, Lao
    {0x0F00, 0x0FFF, Script::Complex},   // Tibetan
    {0x1000, 0x109F, Script::Complex},   // Myanmar
    {0x1100, 0x11FF, Script::Asian},     // Hangul Jamo
    {0x1780, 0x17FF, Script::Complex},   // Khmer
    {0x2E80, 0x2FDF, Script::Asian},     // CJK radicals
    {0x2FF0, 0x9FFF, Script::Asian},     // CJK symbols and punctuation, kana, ideographs
    {0xA960, 0xA97F, Script::Asian},     // Hangul Jamo extended
    {0xAC00, 0xD7FF, Script::Asian},     // Hangul syllables
    {0xD840, 0xD8BF, Script::Asian},     // high surrogates of the ideographs beyond U+FFFF
    {0xF900, 0xFAFF, Script::Asian},     // CJK compatibility ideographs
    {0xFB1D, 0xFDFF, Script::Complex},   // Hebrew and Arabic presentation forms
    {0xFE30, 0xFE4F, Script::Asian},     // CJK compatibility forms
    {0xFE70, 0xFEFF, Script::Complex},   // Arabic presentation forms B
    {0xFF00, 0xFFEF, Script::Asian},     // full- and half-width forms
};

bool isLetter(char16_t u) {
  return (u >= u'A' && u <= u'Z') || (u >= u'a' && u <= u'z') ||
         (u >= 0xC0 && u < 0x0590 && u != 0xD7 && u != 0xF7);
}

}  // namespace

Script scriptOf(char16_t unit, bool rightToLeft) {
  if (unit < 0x0590) return rightToLeft && !isLetter(unit) ? Script::Complex : Script::Latin;
  if (rightToLeft && unit >= 0x2000 && unit <= 0x206F) return Script::Complex;
  for (const Range& r : kRanges) {
    if (unit < r.first) return Script::Latin;
    if (unit <= r.last) return r.script;
  }
  return Script::Latin;
}

}  // namespace ambrelo::html
