/*
 * Encodes header text for mail: RFC 2047 base64 encoded words for text fields and RFC 2231
 * percent-encoded parameters, split into numbered sections when long. Both cut their output only
 * between whole units, a UTF-8 character or a %XX escape, so each piece decodes on its own.
 */
#include "core/mail/encoded_words.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace ambrelo::mail {

namespace {

// 36 bytes give 48 base64 characters: with "=?utf-8?b?" and "?=", 60, so
// that a word fits a line beside a short header name.
constexpr std::size_t kWordBytes = 36;

std::string base64(const std::string& bytes) {
    static const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    for (std::size_t i = 0; i < bytes.size(); i += 3) {
        // The unsigned char casts keep bytes of 0x80 and above from sign-extending into the 24-bit
        // group.
        std::uint32_t group = static_cast<unsigned char>(bytes[i]) << 16;
        if (i + 1 < bytes.size()) group |= static_cast<unsigned char>(bytes[i + 1]) << 8;
        if (i + 2 < bytes.size()) group |= static_cast<unsigned char>(bytes[i + 2]);
        out += kAlphabet[(group >> 18) & 63];
        out += kAlphabet[(group >> 12) & 63];
        // Missing bytes of the last group become '=' pads.
        out += i + 1 < bytes.size() ? kAlphabet[(group >> 6) & 63] : '=';
        out += i + 2 < bytes.size() ? kAlphabet[group & 63] : '=';
    }
    return out;
}

// UTF-8 continuation bytes have the form 10xxxxxx.
bool isContinuationByte(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

}  // namespace

bool looksEncoded(const std::string& text) { return text.find("=?") != std::string::npos; }

std::string encodedWords(const std::string& text, const std::string& separator) {
    std::string out;
    std::size_t start = 0;
    while (start < text.size()) {
        // Up to 36 bytes, then backed off until the next word starts on a lead byte; at least one
        // byte stays so start always advances. Example: 35 ASCII bytes then a 2-byte character end
        // the word at 35.
        std::size_t end = std::min(text.size(), start + kWordBytes);
        // A word never splits a character (a reader decodes each alone).
        while (end < text.size() && end > start + 1 && isContinuationByte(text[end])) --end;
        if (!out.empty()) out += separator;
        out += "=?utf-8?b?" + base64(text.substr(start, end - start)) + "?=";
        start = end;
    }
    return out;
}

std::string extendedParameter(const std::string& name, const std::string& text) {
    // Cut between escapes, at most 60 characters a section.
    const std::string value = percentEncoded(text);
    std::vector<std::string> sections;
    for (std::size_t start = 0; start < value.size();) {
        std::size_t end = std::min(value.size(), start + 60);
        // A cut never splits an escape: with '%' one or two places before the cut, the section
        // ends before it, at 59 or 58 characters.
        if (end < value.size() && value[end - 1] == '%') end -= 1;
        else if (end < value.size() && value[end - 2] == '%') end -= 2;
        sections.push_back(value.substr(start, end - start));
        start = end;
    }
    if (sections.size() <= 1) return name + "*=utf-8''" + value;
    std::string out;
    for (std::size_t i = 0; i < sections.size(); ++i) {
        if (i > 0) out += ";\n ";
        // Every section keeps the * mark as each holds %XX escapes; the ';', newline and space
        // fold the header between sections.
        out += name + "*" + std::to_string(i) + "*=" + (i == 0 ? "utf-8''" : "") + sections[i];
    }
    return out;
}

std::string percentEncoded(const std::string& text) {
    static const char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (char c : text) {
        const auto u = static_cast<unsigned char>(c);
        // RFC 2231 attribute-char: what may stand without a % escape.
        const bool plain = (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') ||
                           c == '.' || c == '-' || c == '_' || c == '!' || c == '#' || c == '$' ||
                           c == '&' || c == '+' || c == '^' || c == '`' || c == '{' || c == '|' ||
                           c == '}' || c == '~';
        if (plain) {
            out += c;
        } else {
            out += '%';
            out += kHex[u >> 4];
            out += kHex[u & 15];
        }
    }
    return out;
}

}  // namespace ambrelo::mail
