/*
 * Splits paths into extension, file name and folder part at the last separator: on Windows that is
 * either a backslash or a slash, elsewhere only a slash. The existence checks pass an error_code,
 * so a path that cannot be examined yields false instead of throwing.
 */
#include "core/app/paths.h"

#include <filesystem>
#include <system_error>

namespace ambrelo::app {

namespace {

std::size_t lastSeparator(std::string_view path) {
#ifdef _WIN32
    return path.find_last_of("\\/");
#else
    return path.rfind('/');
#endif
}

}  // namespace

std::string lowerAscii(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return out;
}

std::string GetExtension(std::string_view path, bool asWritten) {
    const std::size_t dot = path.rfind('.');
    // For "photo.JPG" the dot is at 5, so the text is "JPG", lowered to "jpg"; a name ending in a
    // dot gives an empty extension.
    const std::string_view ext = dot == std::string_view::npos ? path : path.substr(dot + 1);
    return asWritten ? std::string(ext) : lowerAscii(ext);
}

std::string GetFileName(std::string_view path) {
    const std::size_t sep = lastSeparator(path);
    return std::string(sep == std::string_view::npos ? path : path.substr(sep + 1));
}

std::string GetFolderPart(std::string_view path) {
    const std::size_t sep = lastSeparator(path);
    // The separator is kept so a file name can be appended directly: "dir/a.png" gives "dir/".
    return sep == std::string_view::npos ? std::string() : std::string(path.substr(0, sep + 1));
}

bool FileExists(const std::string& path) {
    std::error_code ec;
    return !path.empty() && std::filesystem::is_regular_file(path, ec);
}

bool FolderExists(const std::string& path) {
    std::error_code ec;
    return !path.empty() && std::filesystem::is_directory(path, ec);
}

}  // namespace ambrelo::app
