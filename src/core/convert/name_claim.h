#pragma once

#include <string>
#include <vector>

#include "core/result.h"

namespace ambrelo::convert {

// How many names a copy may try before giving up ("Copie(99999) de ...").
inline constexpr int kMaxNameAttempts = 100000;

// Error codes of saving a copy, apart from those of the image engine.
enum SaveError {
    kSaveFailed = 100,
    kSaveNoSpace = 101,
    kSaveNoPermission = 102,  // also a read-only medium
    kSaveNameTooLong = 103,
    kSaveNoFolder = 104,
    kSaveNoFreeName = 105,
};

// The SaveError for a system error number.
int SaveErrorOf(int error);

enum class ClaimResult { Moved, Taken, Failed };

// A complete file written in a folder without a name (O_TMPFILE), then
// linked onto a name that must not exist yet. The move never replaces
// anything, even a file created a moment earlier by another program, and a
// crash or a kill leaves nothing behind: the system frees a file that never
// got a name. Where the file system cannot hold unnamed files, a hidden
// temporary name is used instead.
class TempFile {
public:
    static Result<TempFile> write(const std::string& folder, const std::vector<unsigned char>& bytes);

    TempFile(TempFile&& other) noexcept;
    TempFile& operator=(TempFile&& other) noexcept;
    TempFile(const TempFile&) = delete;
    ~TempFile();  // removes the temporary file unless it was moved

    // Moved: the file now carries `target`. Taken: something already has
    // that name; try another. Failed: see lastError().
    ClaimResult moveTo(const std::string& target);
    Error lastError() const { return m_error; }

private:
    explicit TempFile(std::string path) : m_path(std::move(path)) {}
    TempFile(int fd, std::string folder) : m_fd(fd), m_folder(std::move(folder)) {}
    static Result<TempFile> writeNamed(const std::string& folder, const std::vector<unsigned char>& bytes);
    ClaimResult linkUnnamed(const std::string& target);
    bool giveName();
    ClaimResult linkTo(const std::string& target);
    ClaimResult claimThenRename(const std::string& target);
    ClaimResult fail(const char* what, int error);

    std::string m_path;  // empty once moved
    int m_fd = -1;        // the unnamed file, until it is linked
    std::string m_folder;
    Error m_error;
};

// Removes from `folder` the hidden temporary files that a process killed
// while saving left there (only where the file system could not hold
// unnamed files): those named by a process that no longer runs and older
// than a few minutes, so that a batch of another machine writing to a
// shared folder is never disturbed. Touches the disk: not on the
// user-interface thread.
void RemoveDeadTempFiles(const std::string& folder);

}  // namespace ambrelo::convert
