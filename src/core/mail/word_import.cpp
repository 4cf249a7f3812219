#include "core/mail/word_import.h"

#ifndef _WIN32

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <filesystem>
#include <string_view>
#include <system_error>

#include "core/app/child_process.h"
#include "core/app/file_io.h"

namespace ambrelo::mail {

namespace {

namespace fs = std::filesystem;

// Larger documents are refused rather than held in memory.
constexpr std::size_t kMaxDocumentBytes = std::size_t(256) << 20;
constexpr std::size_t kMaxRtfBytes = std::size_t(256) << 20;

Error importError(WordImportError code) { return makeError(code, wordImportMessage(code)); }

// The first bytes of the formats a word processor saves under ".doc": Word
// 97-2003 and 6/95 (an OLE2 compound file holding a "WordDocument" stream),
// RTF, a zipped document (.docx or .odt renamed), Word for Windows 1 and 2,
// Word for DOS. Anything else (plain text, HTML, pictures, a spreadsheet, a
// damaged compound file) is not handed to LibreOffice, which would import
// it as plain text and report success, or fetch what an HTML page links to.
bool looksLikeWordDocument(std::string_view bytes) {
    constexpr std::string_view kCompoundFile("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
    // The stream's name as the compound file's directory spells it (UTF-16LE).
    constexpr std::string_view kWordStream("W\0o\0r\0d\0D\0o\0c\0u\0m\0e\0n\0t\0", 24);
    if (bytes.substr(0, kCompoundFile.size()) == kCompoundFile) {
        return bytes.find(kWordStream) != std::string_view::npos;
    }
    constexpr std::array<std::string_view, 5> kSignatures = {"{\\rtf", "PK\x03\x04", "\xDB\xA5", "\x9B\xA5",
                                                             "\x31\xBE"};
    for (std::string_view signature : kSignatures) {
        if (bytes.substr(0, signature.size()) == signature) return true;
    }
    return false;
}

// A file URL for LibreOffice's -env: options, every byte outside the plain
// ones percent-encoded.
std::string fileUrl(const std::string& path) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string url = "file://";
    for (const char c : path) {
        const auto byte = static_cast<unsigned char>(c);
        const bool plain = (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') ||
                           (byte >= '0' && byte <= '9') || c == '/' || c == '-' || c == '_' || c == '.' ||
                           c == '~';
        if (plain) {
            url += c;
        } else {
            url += '%';
            url += kHex[byte >> 4];
            url += kHex[byte & 0xF];
        }
    }
    return url;
}

// A new folder only this user can enter (mkdtemp makes it 0700), removed
// with everything in it when the import ends.
class PrivateFolder {
public:
    explicit PrivateFolder(const std::string& root) {
        std::error_code ec;
        const fs::path base = root.empty() ? fs::temp_directory_path(ec) : fs::path(root);
        if (ec || base.empty()) return;  // never the current folder by default
        std::string pattern = (base / "ambrelo-doc-XXXXXX").string();
        if (::mkdtemp(pattern.data())) m_path = pattern;
    }
    ~PrivateFolder() {
        if (m_path.empty()) return;
        std::error_code ec;
        fs::remove_all(m_path, ec);
    }
    PrivateFolder(const PrivateFolder&) = delete;
    PrivateFolder& operator=(const PrivateFolder&) = delete;

    bool made() const { return !m_path.empty(); }
    std::string operator/(std::string_view name) const { return m_path + "/" + std::string(name); }
    const std::string& path() const { return m_path; }

private:
    std::string m_path;
};

// Writes a file that must not exist yet, readable by its owner only.
bool writeNewFile(const std::string& path, std::string_view bytes) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) return false;
    bool ok = true;
    while (ok && !bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        ok = n > 0 || (n < 0 && errno == EINTR);
        if (n > 0) bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return ::close(fd) == 0 && ok;
}

}  // namespace

const char* wordImportMessage(int code) {
    switch (code) {
    case kWordNotInstalled: return kWordNotInstalledText;
    case kWordConversionFailed: return kWordConversionFailedText;
    case kWordTimedOut: return kWordTimedOutText;
    case kWordFileUnreadable: return kWordFileUnreadableText;
    default: return kWordConversionFailedText;
    }
}

Result<std::string> importWordDocument(const std::string& path, const WordImportOptions& options) {
    Result<std::string> document = app::readWholeFile(path, kMaxDocumentBytes);
    if (!document) {
        return importError(document.error().code == app::kFileTooLarge ? kWordConversionFailed
                                                                       : kWordFileUnreadable);
    }
    if (!looksLikeWordDocument(*document)) return importError(kWordConversionFailed);

    PrivateFolder folder(options.tempRoot);
    if (!folder.made() || !writeNewFile(folder / "document.doc", *document)) {
        return importError(kWordConversionFailed);
    }
    const std::vector<std::string> argv = {
        options.program,
        "-env:UserInstallation=" + fileUrl(folder / "profile"),
        "--headless",
        "--invisible",
        "--nologo",
        "--norestore",
        "--nodefault",
        "--nolockcheck",
        "--convert-to",
        "rtf",
        "--outdir",
        folder.path(),
        folder / "document.doc",
    };
    Result<app::ChildOutcome> run = app::runChildProcess(argv, options.timeout);
    if (!run) {
        return importError(run.error().code == app::kProgramNotFound ? kWordNotInstalled : kWordConversionFailed);
    }
    if (run->timedOut) return importError(kWordTimedOut);

    // LibreOffice says little through its exit status: what counts is the
    // RTF it wrote.
    Result<std::string> rtf = app::readWholeFile(folder / "document.rtf", kMaxRtfBytes);
    if (!rtf || rtf->rfind("{\\rtf", 0) != 0) return importError(kWordConversionFailed);
    return rtf;
}

}  // namespace ambrelo::mail

#endif  // _WIN32
