#include "core/html/foreign_char.h"

#include <algorithm>
#include <cctype>
#include <charconv>

#include "core/html/codepage.h"

namespace ambrelo::html {
namespace {

const ConversionFailure kTypeMismatch{"Incompatibilité de type", 13};
const ConversionFailure kOverflow{"Dépassement de capacité", 6};

int hexByte(std::string_view s) {
  int v = 0;
  if (s.size() < 2) return -1;
  // Exactly two hex digits are required: from_chars must stop after both, so "4g" or a single
  // digit gives -1.
  const auto r = std::from_chars(s.data(), s.data() + 2, v, 16);
  return r.ptr == s.data() + 2 ? v : -1;
}

// The body starts at the first \pard: the font table before it may hold
// escapes of its own (a font named in Chinese). A character in a link
// starts after its field's instruction, which holds the address.
std::string_view body(std::string_view rtf) {
  if (const std::size_t result = rtf.find("\\fldrslt"); result != std::string_view::npos)
    return rtf.substr(result);
  const std::size_t at = rtf.find("\\pard");
  return at == std::string_view::npos ? rtf : rtf.substr(at);
}

void readCharset(std::string_view rtf, ForeignChar& out) {
  const std::size_t at = rtf.find("\\fcharset");
  if (at == std::string_view::npos) return out.failures.push_back(kTypeMismatch);
  // 9 is the length of "\fcharset"; the digits run up to the next space or the end, so
  // "\fcharset134 Arial" gives 134.
  std::string_view digits = rtf.substr(at + 9);
  digits = digits.substr(0, digits.find(' '));
  const auto r = std::from_chars(digits.data(), digits.data() + digits.size(), out.charset);
  if (r.ec == std::errc::result_out_of_range) return out.failures.push_back(kOverflow);
  // Trailing characters before the space, as in "\fcharset134\fprq2", fail the end check and reset
  // the charset to 0.
  if (r.ec != std::errc() || r.ptr != digits.data() + digits.size()) {
    out.charset = 0;
    out.failures.push_back(kTypeMismatch);
  }
}

// Byte 1 is the first escape; byte 2 the last one when the escapes run up to
// the closing brace, else 0.
void readByteEscapes(std::string_view text, ForeignChar& out) {
  // The escapes start after the first \' and end at the first closing brace.
  std::string_view esc = text.substr(text.find("\\'") + 2);
  esc = esc.substr(0, esc.find('}'));
  const int first = hexByte(esc);
  if (first < 0) return out.failures.push_back(kTypeMismatch);
  int second = first;
  std::string_view rest = esc.substr(2);
  // Each further \'xx replaces second, so the last one wins, while any other text after the first
  // escape sets it to 0; for "\'b0\'a1}" first is 0xB0 and second is 0xA1.
  while (!rest.empty()) {
    if (rest.substr(0, 2) != "\\'" || hexByte(rest.substr(2)) < 0) {
      second = 0;
      break;
    }
    second = hexByte(rest.substr(2));
    rest.remove_prefix(std::min<std::size_t>(4, rest.size()));
  }
  int codePage = kSystemCodePage;
  if (out.charset == 134) codePage = 936;
  else if (out.charset == 136) codePage = 950;
  else if (supportedCharset(out.charset)) codePage = std::max(codePageOfCharset(out.charset), 0);
  else out.unsupportedCharset = true;
  if (codePage == 0) codePage = kSystemCodePage;
  const char bytes[2] = {char(first), char(second)};
  // Both bytes are always decoded and only the first unit is kept, so on a single-byte page the
  // second byte's unit is ignored.
  const std::u16string units = decodeCodePage(codePage, std::string_view(bytes, 2));
  if (!units.empty()) out.code = units[0];
}

// \uN?: N is a signed 16-bit unit; a high surrogate pairs with the next \u.
void readUnicodeEscape(std::string_view text, ForeignChar& out) {
  auto unitAt = [&](std::size_t from, std::size_t& next, long& unit) {
    for (std::size_t at = text.find("\\u", from); at != std::string_view::npos;
         at = text.find("\\u", at + 2)) {
      const char* b = text.data() + at + 2;
      const char* e = text.data() + text.size();
      if (b == e || !(std::isdigit(static_cast<unsigned char>(*b)) || *b == '-')) continue;
      const auto r = std::from_chars(b, e, unit);
      if (r.ec != std::errc()) return r.ec == std::errc::result_out_of_range ? 2 : 1;
      next = std::size_t(r.ptr - text.data());
      return 0;
    }
    return 1;
  };
  std::size_t next = 0;
  long unit = 0;
  if (const int bad = unitAt(0, next, unit); bad) {
    out.failures.push_back(bad == 2 ? kOverflow : kTypeMismatch);
    return;
  }
  // RTF writes units above 32767 as negatives: -10179 + 65536 = 55357, which is 0xD83D, a high
  // surrogate.
  if (unit < -32768 || unit > 65535) return out.failures.push_back(kOverflow);
  if (unit < 0) unit += 65536;
  out.code = char32_t(unit);
  long low = 0;
  if (unit >= 0xD800 && unit < 0xDC00 && unitAt(next, next, low) == 0) {
    if (low < 0) low += 65536;
    if (low >= 0xDC00 && low < 0xE000) {
      // 0xD83D followed by 0xDE00 gives U+1F600, which fills two positions.
      out.code = 0x10000 + ((char32_t(unit) - 0xD800) << 10) + char32_t(low - 0xDC00);
      out.twoPositions = true;
    }
  }
}

}  // namespace

bool supportedCharset(int charset) {
  switch (charset) {
    case 0: case 1: case 2: case 3: case 77: case 128: case 129: case 130: case 134:
    case 136: case 161: case 162: case 163: case 177: case 178: case 179: case 180:
    case 181: case 186: case 204: case 222: case 238: case 254: case 255:
      return true;
    default:
      return false;
  }
}

ForeignChar decodeForeignChar(std::string_view positionRtf) {
  ForeignChar out;
  readCharset(positionRtf, out);
  const std::string_view text = body(positionRtf);
  if (text.find("\\'") != std::string_view::npos) readByteEscapes(text, out);
  else readUnicodeEscape(text, out);
  return out;
}

}  // namespace ambrelo::html
