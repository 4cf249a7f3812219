/*
 * Builds the text pieces of the converter's HTML: escaped attribute text, hexadecimal colours,
 * point sizes and the opening tag of a formatted run. runOpening combines them either into a font
 * element with family, size and colour attributes or into a span with an inline style; runClosing
 * must be given the same fontTags.
 */
#include "core/html/html_markup.h"

#include <charconv>
#include <cmath>

namespace ambrelo::html {

// Font names and addresses come from loaded documents: they must not end
// the attribute.
std::string attributeText(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (char c : s) {
    switch (c) {
      case '"': out += "&quot;"; break;
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      default: out += c;
    }
  }
  return out;
}

std::string colorText(std::uint32_t color) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out(6, '0');
  // Red sits in the low byte, so 0x0000FF gives "FF0000".
  const unsigned channel[3] = {color & 0xFF, (color >> 8) & 0xFF, (color >> 16) & 0xFF};
  for (int k = 0; k < 3; ++k) {
    out[std::size_t(2 * k)] = kHex[channel[k] >> 4];
    out[std::size_t(2 * k + 1)] = kHex[channel[k] & 15];
  }
  return out;
}

std::string sizeText(float points) {
  char buf[32];
  // to_chars without a format gives the shortest text that reads back as the same float: 10.5f
  // gives "10.5".
  const auto r = std::to_chars(buf, buf + sizeof buf, points);
  return std::string(buf, r.ptr);
}

int htmlSize(float points) {
  // 10 points give 2.9, which rounds to 3; a product ending in exactly .5 goes to the even
  // neighbour.
  return int(std::nearbyint(double(points) * 0.29));   // default rounding: half to even
}

std::string_view alignmentWord(int alignment) {
  switch (alignment) {
    case 0: return "Left";
    case 1: return "Right";
    case 2: return "Center";
    default: return {};
  }
}

std::string runOpening(const RunFormat& run, bool fontTags) {
  if (fontTags)
    return "<font family=\"" + attributeText(run.font) + "\" size=\"" +
           std::to_string(htmlSize(run.size)) + "\" color=\"" + run.color + "\">";
  return "<span style=\"font-family: " + attributeText(run.font) + "; font-size: " +
         sizeText(run.size) + "pt; color: #" + run.color + "\">";
}

}  // namespace ambrelo::html
