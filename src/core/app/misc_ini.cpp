/*
 * Reads and writes single settings entries by loading the whole file into an IniDocument. Names
 * and values are converted between UTF-8 and the file's Windows-1252 bytes on the way. A write
 * reads the current file, changes one line and replaces the file through writeFileAtomically; a
 * read turns every failure into "". ReplaceText does the substring replacement the read path uses
 * to drop NULs.
 */
#include "core/app/misc_ini.h"

#include "core/app/cp1252.h"
#include "core/app/file_io.h"
#include "core/app/paths.h"
#include "core/app/text_utils.h"
#include "core/app/ini_document.h"

namespace ambrelo::app {

namespace {

// The profile service hands values back through a 100-character buffer.
constexpr std::size_t kValueBufferChars = 100;
// Far larger than any settings file; protects against a stray huge file.
constexpr std::size_t kMaxIniBytes = 16 * 1024 * 1024;

enum IniError { kBadName = 10 };


}  // namespace

std::string ReadIni(const std::string& iniPath, std::string_view section, std::string_view key) {
    if (!FileExists(iniPath)) return {};
    const auto bytes = readWholeFile(iniPath, kMaxIniBytes);
    if (!bytes) return {};
    const IniDocument document(*bytes);
    // Names are converted first because the document compares raw file bytes.
    std::string value = document.get(utf8ToCp1252(section), utf8ToCp1252(key)).value_or("");
    // The cut counts Windows-1252 bytes, one per character, so a 120-character value comes back as
    // its first 99. Trimming after the cut also drops any blanks the cut exposes.
    if (value.size() > kValueBufferChars - 1) value.resize(kValueBufferChars - 1);
    if (value.empty()) return {};
    const std::string nul(1, '\0');
    return cp1252ToUtf8(ReplaceText(trimSpaces(value), nul, "", 1, -1, false));
}

Result<void> WriteIni(const std::string& iniPath, std::string_view section, std::string_view key,
                      std::string_view value) {
    const std::string sectionBytes = utf8ToCp1252(section);
    const std::string keyBytes = utf8ToCp1252(key);
    // The names are checked after conversion; a character the code page lacks has already become
    // '?', which passes.
    if (!IniDocument::isValidName(sectionBytes) || !IniDocument::isValidName(keyBytes)) {
        return makeError(kBadName, "invalid settings name");
    }
    std::string existing;
    if (FileExists(iniPath)) {
        auto bytes = readWholeFile(iniPath, kMaxIniBytes);
        if (!bytes) return bytes.error();  // never replace a file we could not read
        existing = std::move(*bytes);
    }
    // A missing file starts empty, so the first write produces "[Section]\r\nkey=value\r\n".
    IniDocument document(existing);
    document.set(sectionBytes, keyBytes, utf8ToCp1252(flattenLineBreaks(value)));
    return writeFileAtomically(iniPath, document.bytes());
}

std::string ReplaceText(std::string_view text, std::string_view find, std::string_view replacement,
                        long start, long count, bool textCompare) {
    if (find.empty() || start < 1 || count < -1) return std::string(text);
    if (static_cast<std::size_t>(start) > text.size()) return std::string(text);
    // Case-insensitive search runs on lowered copies of the same length.
    const std::string loweredText = textCompare ? lowerAscii(text) : std::string();
    const std::string loweredFind = textCompare ? lowerAscii(find) : std::string();
    const std::string_view haystack = textCompare ? std::string_view(loweredText) : text;
    const std::string_view needle = textCompare ? std::string_view(loweredFind) : find;
    std::string out(text.substr(0, static_cast<std::size_t>(start - 1)));
    std::size_t pos = static_cast<std::size_t>(start - 1);
    // Matches never overlap: "aaa" with find "aa" and count -1 gives one replacement. A count of 0
    // copies the text unchanged.
    for (long done = 0; count == -1 || done < count; ++done) {
        const std::size_t hit = haystack.find(needle, pos);
        if (hit == std::string_view::npos) break;
        out.append(text.substr(pos, hit - pos)).append(replacement);
        pos = hit + find.size();
    }
    out.append(text.substr(pos));
    return out;
}

}  // namespace ambrelo::app
