#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ambrelo::app {

// An INI file as the Windows profile-string service sees it, on raw bytes:
// "[section]" lines open a section, "key=value" lines inside a section are
// entries, names compare without regard to ASCII letter case, and the first
// matching section and the first matching key in it win. Lines before the
// first section, comments and anything unparsable are kept but never match.
//
// An update changes or inserts exactly one line; every other byte of the file
// stays as it was, line ends included.
class IniDocument {
public:
    explicit IniDocument(std::string_view bytes = {});

    // The entry's value with blanks around it removed and one pair of
    // matching surrounding quotes (' or ") dropped; nullopt when missing.
    std::optional<std::string> get(std::string_view section, std::string_view key) const;

    // Sets an entry, creating the section (at the end) or the key (after the
    // section's last entry) when missing. Names must be clean: see isValidName.
    void set(std::string_view section, std::string_view key, std::string_view value);

    std::string bytes() const;

    // Every section's name, in file order (repeated names repeated).
    std::vector<std::string> sectionNames() const;

    // A section or key name that cannot change the file's structure: not
    // empty after trimming, no line break, NUL, '=' or brackets.
    static bool isValidName(std::string_view name);

private:
    struct Line {
        std::string text;  // without its line end
        std::string end;   // "\r\n", "\n", "\r" or "" for a last unterminated line
    };
    struct Entry {
        std::string key;   // trimmed, as written
        std::string value; // trimmed, as written
    };

    std::optional<std::size_t> findSection(std::string_view section) const;
    std::optional<std::size_t> findKey(std::size_t header, std::string_view key) const;
    std::size_t lastEntryLine(std::size_t header) const;
    std::string newLineEnd() const;
    void appendSection(std::string_view section, std::string_view key, std::string_view value);

    static std::optional<std::string> sectionName(const Line& line);
    static std::optional<Entry> entryOf(const Line& line);

    std::vector<Line> m_lines;
};

}  // namespace ambrelo::app
