#pragma once

#include <string>
#include <string_view>

#include "core/result.h"

namespace ambrelo::app {

// The settings file routines. The file is Windows-1252 on disk; the program
// passes and gets UTF-8.

// The value of `key` in `section`, or "" when the file, the section or the
// key is missing. At most 99 characters come back; blanks at both ends and
// NUL characters are removed.
std::string ReadIni(const std::string& iniPath, std::string_view section, std::string_view key);

// Writes one entry, creating the file, the section or the key as needed and
// keeping every other line of the file as it was. The file is replaced in one
// step, never left half-written. Line breaks in `value` become spaces, so a
// typed value can never add lines of its own; a section or key name that
// would change the file's structure is refused.
Result<void> WriteIni(const std::string& iniPath, std::string_view section,
                      std::string_view key, std::string_view value);

// `text` with occurrences of `find` replaced by `replacement`, searching from
// the 1-based position `start`, at most `count` times (-1: all), comparing
// ASCII letters without regard to case when `textCompare`. The part before
// `start` is kept. An empty `find` or an out-of-range `start` or `count`
// returns the text unchanged.
std::string ReplaceText(std::string_view text, std::string_view find, std::string_view replacement,
                        long start = 1, long count = -1, bool textCompare = false);

}  // namespace ambrelo::app
