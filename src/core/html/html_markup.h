#pragma once
// The HTML pieces the converter writes: run openings in span or font style,
// divisions by alignment word, colour and size texts.

#include <cstdint>
#include <string>
#include <string_view>

namespace ambrelo::html {

// Text safe inside a double-quoted attribute and as element content.
std::string attributeText(std::string_view s);

// RRGGBB in upper-case hexadecimal from a 0x00BBGGRR colour.
std::string colorText(std::uint32_t color);
// Points in their shortest decimal form: "10", "10.5".
std::string sizeText(float points);
// The font style's size: points × 0.29, rounded half to even.
int htmlSize(float points);
// "Left", "Right", "Center", or empty outside 0..2.
std::string_view alignmentWord(int alignment);

struct RunFormat {
  std::string font;
  float size = 0;
  std::string color;   // colorText
};

std::string runOpening(const RunFormat& run, bool fontTags);
inline std::string_view runClosing(bool fontTags) { return fontTags ? "</font>" : "</span>"; }

}  // namespace ambrelo::html
