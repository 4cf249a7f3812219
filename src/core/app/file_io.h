#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "core/result.h"

namespace ambrelo::app {

enum FileIoError {
    kFileMissing = 1,   // no such file (or not a regular file)
    kFileTooLarge = 2,  // longer than the caller's limit
    kFileReadFailed = 3,
    kFileWriteFailed = 4,
};

// The whole content of a regular file, refused when longer than `limit`
// bytes so that a stray huge file cannot exhaust memory.
Result<std::string> readWholeFile(const std::string& path, std::size_t limit);

// Replaces `path` with `bytes` so that a crash or a full disk never leaves a
// half-written file: the bytes go to a new temporary file beside it, are
// flushed to disk, then renamed over the old name. An existing file keeps its
// permissions; a new one is readable by its owner only. A symbolic link is
// followed: the file it names is replaced, the link stays. The folder must
// exist.
Result<void> writeFileAtomically(const std::string& path, std::string_view bytes);

}  // namespace ambrelo::app
