#pragma once

#include <string>
#include <string_view>

namespace ambrelo::app {

// The folder separator the program writes into paths it builds.
#ifdef _WIN32
inline constexpr char kPathSep = '\\';
#else
inline constexpr char kPathSep = '/';
#endif

// Text after the last '.', lower-cased unless `asWritten`; the whole path when
// it holds no '.'.
std::string GetExtension(std::string_view path, bool asWritten);

// Text after the last separator (the whole path when there is none).
std::string GetFileName(std::string_view path);

// Text up to and including the last separator (empty when there is none).
std::string GetFolderPart(std::string_view path);

// True for an existing regular file; false for a folder or a missing path.
bool FileExists(const std::string& path);

// True for an existing folder.
bool FolderExists(const std::string& path);

// Lower-cases ASCII letters only: file names may hold any UTF-8.
std::string lowerAscii(std::string_view text);

}  // namespace ambrelo::app
