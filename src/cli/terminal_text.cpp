/*
 * Copies text for printing on a terminal. Printable ASCII and valid UTF-8 sequences pass
 * unchanged, and every other byte, checked one at a time, becomes \xHH. sequenceLength decides
 * which multibyte sequences count as valid.
 */
#include "cli/terminal_text.h"

#include <cstdio>

namespace ambrelo::cli {

namespace {

void escape(std::string& out, unsigned char byte) {
    char code[5];
    // "\x" plus two hex digits and the terminating NUL fill the five-byte buffer.
    std::snprintf(code, sizeof code, "\\x%02x", byte);
    out += code;
}

// Length of the valid UTF-8 sequence starting at `at`, or 0.
std::size_t sequenceLength(std::string_view text, std::size_t at) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(at);
    std::size_t length = 0;
    unsigned min = 0;
    unsigned value = 0;
    if (lead >= 0xC2 && lead <= 0xDF) { length = 2; min = 0x80; value = lead & 0x1Fu; }
    else if (lead >= 0xE0 && lead <= 0xEF) { length = 3; min = 0x800; value = lead & 0x0Fu; }
    else if (lead >= 0xF0 && lead <= 0xF4) { length = 4; min = 0x10000; value = lead & 0x07u; }
    else return 0;
    // A sequence cut off by the end of the text is rejected, so its lead byte gets escaped.
    if (at + length > text.size()) return 0;
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(at + i) & 0xC0) != 0x80) return 0;
        value = (value << 6) | (byte(at + i) & 0x3Fu);
    }
    const bool surrogate = value >= 0xD800 && value <= 0xDFFF;
    const bool c1Control = value >= 0x80 && value <= 0x9F;
    // Rejects overlong forms (value below min), values past U+10FFFF, surrogates and C1 controls.
    // For example, C3 A9 decodes to 0xE9, which passes, so the result is 2.
    if (value < min || value > 0x10FFFF || surrogate || c1Control) return 0;
    return length;
}

}  // namespace

std::string printable(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t at = 0; at < text.size();) {
        const auto c = static_cast<unsigned char>(text[at]);
        if (c >= 0x20 && c < 0x7F) {
            out += static_cast<char>(c);
            ++at;
            continue;
        }
        const std::size_t length = c >= 0x80 ? sequenceLength(text, at) : 0;
        if (length == 0) {
            // Only the offending byte is escaped; scanning resumes at the next byte, which may
            // start a valid sequence.
            escape(out, c);
            ++at;
            continue;
        }
        out.append(text.substr(at, length));
        at += length;
    }
    return out;
}

}  // namespace ambrelo::cli
