/*
 * Keeps an INI file as a list of lines, each with its own line end, so bytes() returns the input
 * byte for byte. Every lookup scans the lines again. findSection locates the first matching
 * header, findKey and lastEntryLine scan from there up to the next header, and sectionName and
 * entryOf decide per line what it is. set rewrites a found entry in place, inserts a new one after
 * the section's last entry, or appends a whole section through appendSection.
 */
#include "core/app/ini_document.h"

#include <algorithm>

#include "core/app/paths.h"

namespace ambrelo::app {

namespace {

constexpr std::string_view kBlanks = " \t";
constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";

std::string_view trim(std::string_view text) {
    const std::size_t first = text.find_first_not_of(kBlanks);
    if (first == std::string_view::npos) return {};
    const std::size_t last = text.find_last_not_of(kBlanks);
    return text.substr(first, last - first + 1);
}

bool sameName(std::string_view a, std::string_view b) {
    return a.size() == b.size() && lowerAscii(a) == lowerAscii(b);
}

std::string_view unquote(std::string_view value) {
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
        value.back() == value.front()) {
        return value.substr(1, value.size() - 2);
    }
    return value;
}

}  // namespace

IniDocument::IniDocument(std::string_view bytes) {
    std::size_t pos = 0;
    while (pos < bytes.size()) {
        // Each of "\r\n", "\n" and a lone "\r" ends a line: "a\r\nb\rc" gives "a" ending in
        // "\r\n", "b" ending in "\r" and "c" ending in "". Empty input gives no lines.
        const std::size_t stop = bytes.find_first_of("\r\n", pos);
        Line line;
        if (stop == std::string_view::npos) {
            line.text = std::string(bytes.substr(pos));
            pos = bytes.size();
        } else {
            line.text = std::string(bytes.substr(pos, stop - pos));
            const bool crlf = bytes[stop] == '\r' && stop + 1 < bytes.size() && bytes[stop + 1] == '\n';
            line.end = crlf ? "\r\n" : std::string(1, bytes[stop]);
            pos = stop + line.end.size();
        }
        m_lines.push_back(std::move(line));
    }
}

std::string IniDocument::bytes() const {
    std::string out;
    for (const Line& line : m_lines) out += line.text + line.end;
    return out;
}

std::vector<std::string> IniDocument::sectionNames() const {
    std::vector<std::string> names;
    for (const Line& line : m_lines) {
        if (auto name = sectionName(line)) names.push_back(std::move(*name));
    }
    return names;
}

bool IniDocument::isValidName(std::string_view name) {
    if (trim(name).empty()) return false;
    // The explicit length 7 keeps the NUL inside the set of refused characters.
    return name.find_first_of(std::string_view("\r\n\0=[]", 7)) == std::string_view::npos;
}

std::optional<std::string> IniDocument::sectionName(const Line& line) {
    std::string_view text = line.text;
    // A byte-order mark before a header is skipped, so a file saved with one still finds its first
    // section.
    if (text.starts_with(kUtf8Bom)) text.remove_prefix(kUtf8Bom.size());
    text = trim(text);
    if (!text.starts_with('[')) return std::nullopt;
    const std::size_t close = text.find(']');
    if (close == std::string_view::npos) return std::nullopt;
    // Text after the closing bracket is ignored, so "[ Options ] x" names the section "Options".
    return std::string(trim(text.substr(1, close - 1)));
}

std::optional<IniDocument::Entry> IniDocument::entryOf(const Line& line) {
    const std::string_view text = trim(line.text);
    if (text.empty() || text.front() == ';' || text.front() == '#') return std::nullopt;
    // The first '=' splits the line, so "a=b=c" has key "a" and value "b=c". A line without '=' is
    // not an entry.
    const std::size_t equals = text.find('=');
    if (equals == std::string_view::npos) return std::nullopt;
    return Entry{std::string(trim(text.substr(0, equals))),
                 std::string(trim(text.substr(equals + 1)))};
}

std::optional<std::size_t> IniDocument::findSection(std::string_view section) const {
    const std::string_view wanted = trim(section);
    for (std::size_t i = 0; i < m_lines.size(); ++i) {
        const auto name = sectionName(m_lines[i]);
        if (name && sameName(*name, wanted)) return i;
    }
    return std::nullopt;
}

std::optional<std::size_t> IniDocument::findKey(std::size_t header, std::string_view key) const {
    const std::string_view wanted = trim(key);
    // The scan stops at the next header, so a key never matches in a later section. Lines before
    // the first header are never scanned.
    for (std::size_t i = header + 1; i < m_lines.size() && !sectionName(m_lines[i]); ++i) {
        const auto entry = entryOf(m_lines[i]);
        if (entry && sameName(entry->key, wanted)) return i;
    }
    return std::nullopt;
}

std::size_t IniDocument::lastEntryLine(std::size_t header) const {
    // When the section has no entries, the header itself is returned, so a new key goes straight
    // under it, ahead of any blank lines or comments.
    std::size_t last = header;
    for (std::size_t i = header + 1; i < m_lines.size() && !sectionName(m_lines[i]); ++i) {
        if (entryOf(m_lines[i])) last = i;
    }
    return last;
}

std::string IniDocument::newLineEnd() const {
    for (const Line& line : m_lines) {
        if (!line.end.empty()) return line.end;
    }
    // An empty file, or one whose only line is unterminated, gets Windows line ends.
    return "\r\n";
}

std::optional<std::string> IniDocument::get(std::string_view section, std::string_view key) const {
    const auto header = findSection(section);
    if (!header) return std::nullopt;
    const auto line = findKey(*header, key);
    if (!line) return std::nullopt;
    return std::string(unquote(entryOf(m_lines[*line])->value));
}

void IniDocument::set(std::string_view section, std::string_view key, std::string_view value) {
    const auto header = findSection(section);
    if (!header) {
        appendSection(section, key, value);
        return;
    }
    if (const auto line = findKey(*header, key)) {
        // The whole line becomes key=value with the key as already written. Its spelling and case
        // are kept, but its surrounding blanks and any quotes of the old value are not.
        m_lines[*line].text = entryOf(m_lines[*line])->key + "=" + std::string(value);
        return;
    }
    const std::size_t after = lastEntryLine(*header);
    // An unterminated line first gets a line end; otherwise the new entry would be joined onto it.
    if (m_lines[after].end.empty()) m_lines[after].end = newLineEnd();
    const Line entry{std::string(trim(key)) + "=" + std::string(value), newLineEnd()};
    m_lines.insert(m_lines.begin() + static_cast<std::ptrdiff_t>(after + 1), entry);
}

void IniDocument::appendSection(std::string_view section, std::string_view key,
                                std::string_view value) {
    const std::string end = newLineEnd();
    if (!m_lines.empty()) {
        if (m_lines.back().end.empty()) m_lines.back().end = end;
        // A blank separator line is added only when the last line holds text.
        if (!trim(m_lines.back().text).empty()) m_lines.push_back(Line{"", end});
    }
    m_lines.push_back(Line{"[" + std::string(trim(section)) + "]", end});
    m_lines.push_back(Line{std::string(trim(key)) + "=" + std::string(value), end});
}

}  // namespace ambrelo::app
