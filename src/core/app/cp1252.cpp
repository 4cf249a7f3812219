/*
 * Converts between Windows-1252 bytes and UTF-8 text. Decoding a byte needs only the 32-entry
 * table for 0x80..0x9F, since every other byte is its own code point. Encoding reverses this with
 * a linear search of that table. utf8ToCp1252 walks its input with decodeUtf8 and turns each
 * decoded code point, or each rejected byte, into exactly one output byte.
 */
#include "core/app/cp1252.h"

#include <array>
#include <cstdint>

#include "core/app/text_utils.h"

namespace ambrelo::app {

namespace {

// Code points of the bytes 0x80..0x9F; the rest of the page is Latin-1.
constexpr std::array<char32_t, 32> kHighControls = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// Decodes one UTF-8 sequence at `pos`; returns the code point and advances
// `pos`, or returns a replacement marker and skips one byte when invalid.
constexpr char32_t kInvalid = 0xFFFFFFFF;

// Example: 0xC3 0xA9 gives extra 1 and cp 0x03, then (0x03 << 6) | 0x29 = 0xE9, and pos advances
// by 2.
char32_t decodeUtf8(std::string_view text, std::size_t& pos) {
    const auto lead = static_cast<unsigned char>(text[pos]);
    int extra = 0;
    char32_t cp = 0;
    if (lead < 0x80) { ++pos; return lead; }
    if ((lead & 0xE0) == 0xC0) { extra = 1; cp = lead & 0x1F; }
    else if ((lead & 0xF0) == 0xE0) { extra = 2; cp = lead & 0x0F; }
    else if ((lead & 0xF8) == 0xF0) { extra = 3; cp = lead & 0x07; }
    else { ++pos; return kInvalid; }
    // The sequence needs the bytes pos..pos+extra, so a lead byte too close to the end of the text
    // is rejected.
    if (pos + static_cast<std::size_t>(extra) >= text.size()) {
        ++pos;
        return kInvalid;
    }
    for (int i = 1; i <= extra; ++i) {
        const auto next = static_cast<unsigned char>(text[pos + static_cast<std::size_t>(i)]);
        if ((next & 0xC0) != 0x80) { ++pos; return kInvalid; }
        cp = (cp << 6) | (next & 0x3F);
    }
    static constexpr std::array<char32_t, 4> kMinimum = {0, 0x80, 0x800, 0x10000};
    // Rejects overlong forms, values past the Unicode range and surrogate halves; for example 0xC0
    // 0x80 decodes to 0, which is below the two-byte minimum 0x80.
    if (cp < kMinimum[static_cast<std::size_t>(extra)] || cp > 0x10FFFF ||
        (cp >= 0xD800 && cp <= 0xDFFF)) {
        ++pos;
        return kInvalid;
    }
    pos += static_cast<std::size_t>(extra) + 1;
    return cp;
}

}  // namespace

char32_t cp1252Decode(unsigned char byte) {
    return byte >= 0x80 && byte < 0xA0 ? kHighControls[byte - 0x80] : char32_t{byte};
}

int cp1252Encode(char32_t codePoint) {
    if (codePoint < 0x80 || (codePoint >= 0xA0 && codePoint <= 0xFF)) {
        return static_cast<int>(codePoint);
    }
    // Everything else, including 0x80..0x9F themselves, is looked up in the table: a hit at index
    // i encodes as 0x80 + i, and U+0100, which is absent from it, gives -1.
    for (std::size_t i = 0; i < kHighControls.size(); ++i) {
        if (kHighControls[i] == codePoint) return static_cast<int>(0x80 + i);
    }
    return -1;
}

std::string cp1252ToUtf8(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    for (char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        // ASCII bytes are copied unchanged. The reserve is only a lower bound, since a high byte
        // becomes several UTF-8 bytes.
        if (b < 0x80) out += c;
        else appendUtf8(out, cp1252Decode(b));
    }
    return out;
}

std::string utf8ToCp1252(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    std::size_t pos = 0;
    while (pos < text.size()) {
        const char32_t cp = decodeUtf8(text, pos);
        const int byte = cp == kInvalid ? -1 : cp1252Encode(cp);
        out += byte < 0 ? '?' : static_cast<char>(byte);
    }
    return out;
}

}  // namespace ambrelo::app
