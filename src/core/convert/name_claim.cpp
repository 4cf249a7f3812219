/*
 * Saves a finished copy without ever replacing an existing file. TempFile::write puts the bytes,
 * synced to disk, into an unnamed O_TMPFILE file, or into a hidden ".ambrelo-PID-N-R.tmp" file
 * when the folder refuses unnamed files. moveTo then claims the target through a chain of
 * fallbacks, each of which fails with EEXIST when the name is held: linkat through /proc,
 * renameat2 with RENAME_NOREPLACE, a hard link, and last an exclusive empty placeholder that the
 * data is renamed onto. Taken tells the caller to try another name; Failed keeps a SaveError for
 * lastError(). RemoveDeadTempFiles clears hidden files whose writer has died.
 */
#include "core/convert/name_claim.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <random>
#include <string_view>

namespace ambrelo::convert {

namespace {

constexpr std::string_view kTempPrefix = ".ambrelo-";
constexpr std::string_view kTempSuffix = ".tmp";
// 600 seconds; RemoveDeadTempFiles leaves younger files alone even when their writer is gone.
constexpr std::time_t kStaleAfterSeconds = 10 * 60;

// The PID, a process-wide counter and a per-thread random number below 1000000 make clashes
// unlikely, and callers still open with O_EXCL and retry on EEXIST. The folder is prepended
// unchanged with no separator added, so "/x/" and PID 1234 give "/x/.ambrelo-1234-1-R.tmp".
std::string temporaryName(const std::string& folder) {
    static std::atomic<unsigned> counter{0};
    thread_local std::mt19937 random{std::random_device{}()};
    return folder + std::string(kTempPrefix) + std::to_string(::getpid()) + "-" + std::to_string(++counter) + "-" +
           std::to_string(random() % 1000000) + ".tmp";
}

// Loops because write may store fewer bytes than asked; EINTR retries, while an error or a
// zero-byte write returns false.
bool writeAll(int fd, const std::vector<unsigned char>& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

// The reasons a user can act on, in the program's language.
std::string reasonFor(int error) {
    switch (error) {
    case ENOENT: case ENOTDIR: return "le dossier des copies n'existe pas";
    case EACCES: case EPERM: return "permission refusée";
    case ENOSPC: case EDQUOT: return "plus de place sur le disque";
    case EROFS: return "support en lecture seule";
    case ENAMETOOLONG: return "nom de fichier trop long";
    default: return std::strerror(error);
    }
}

// The bytes of an open file, from its start, into another one.
bool copyContents(int from, int to) {
    // 64 KiB at a time; pread with an explicit offset reads from the start whatever the
    // descriptor's position, which the earlier writes left at the end.
    unsigned char buffer[1 << 16];
    for (off_t at = 0;;) {
        const ssize_t n = ::pread(from, buffer, sizeof buffer, at);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return false;
        if (n == 0) return true;
        if (!writeAll(to, std::vector<unsigned char>(buffer, buffer + n))) return false;
        at += n;
    }
}

bool notSupported(int error) {
    return error == EINVAL || error == ENOSYS || error == EOPNOTSUPP || error == ENOTSUP ||
           error == EPERM || error == EXDEV;
}

// The process that named a temporary file ".ambrelo-PID-...tmp", or 0.
pid_t writerOf(std::string_view name) {
    // Example: ".ambrelo-1234-7-42.tmp" gives 1234. A name without the prefix or suffix, with no
    // digits, with more than ten, or with no "-" after them gives 0.
    if (name.substr(0, kTempPrefix.size()) != kTempPrefix || name.size() < kTempSuffix.size() ||
        name.substr(name.size() - kTempSuffix.size()) != kTempSuffix) {
        return 0;
    }
    name.remove_prefix(kTempPrefix.size());
    pid_t pid = 0;
    std::size_t digits = 0;
    for (; digits < name.size() && digits < 10 && name[digits] >= '0' && name[digits] <= '9'; ++digits) {
        pid = pid * 10 + (name[digits] - '0');
    }
    return digits > 0 && digits < name.size() && name[digits] == '-' ? pid : 0;
}

}  // namespace

void RemoveDeadTempFiles(const std::string& folder) {
    DIR* dir = ::opendir(folder.c_str());
    if (!dir) return;
    const std::time_t now = std::time(nullptr);
    while (const dirent* entry = ::readdir(dir)) {
        const pid_t pid = writerOf(entry->d_name);
        // Signal 0 only probes. Any error but ESRCH, such as EPERM for another user's process,
        // counts as still running, so the file is kept.
        if (pid <= 0 || ::kill(pid, 0) == 0 || errno != ESRCH) continue;
        struct stat info {};
        // Checked through the directory handle without following links: only regular files older
        // than 600 seconds by modification time are removed.
        if (::fstatat(::dirfd(dir), entry->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(info.st_mode) ||
            now - info.st_mtime < kStaleAfterSeconds) {
            continue;
        }
        ::unlinkat(::dirfd(dir), entry->d_name, 0);
    }
    ::closedir(dir);
}

// EFBIG counts as lack of space and EROFS as lack of permission; any other error is kSaveFailed.
int SaveErrorOf(int error) {
    switch (error) {
    case ENOSPC: case EDQUOT: case EFBIG: return kSaveNoSpace;
    case EACCES: case EPERM: case EROFS: return kSaveNoPermission;
    case ENAMETOOLONG: return kSaveNameTooLong;
    case ENOENT: case ENOTDIR: return kSaveNoFolder;
    default: return kSaveFailed;
    }
}

Result<TempFile> TempFile::write(const std::string& folder, const std::vector<unsigned char>& bytes) {
    // The folder itself is opened: O_TMPFILE creates a file in it with no name, which the system
    // frees when the descriptor closes without a link.
    const int fd = ::open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0666);
    if (fd < 0) {
        const int error = errno;
        // These errors mean unnamed files are not available there, so a hidden named file is
        // written instead.
        if (error == EOPNOTSUPP || error == EISDIR || error == EINVAL) return writeNamed(folder, bytes);
        return makeError(SaveErrorOf(error), "écriture impossible : " + reasonFor(error));
    }
    // Built before writing so that on the error return below the destructor closes the descriptor
    // and the data is freed.
    TempFile file(fd, folder);
    // The data must be on disk before a name points at it.
    if (!writeAll(fd, bytes) || ::fdatasync(fd) != 0) {
        const int error = errno;
        return makeError(SaveErrorOf(error), "écriture impossible : " + reasonFor(error));
    }
    return file;
}

Result<TempFile> TempFile::writeNamed(const std::string& folder, const std::vector<unsigned char>& bytes) {
    // Up to 100 fresh names, retrying only on EEXIST; any other open error stops at once.
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string path = temporaryName(folder);
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        const int openError = errno;
        if (fd < 0 && openError == EEXIST) continue;
        if (fd < 0) return makeError(SaveErrorOf(openError), "écriture impossible : " + reasonFor(openError));
        // Owning the path from here means each later error return unlinks the partial file in the
        // destructor.
        TempFile file(std::move(path));
        // The data must be on disk before the name points at it.
        const bool ok = writeAll(fd, bytes) && ::fdatasync(fd) == 0;
        const int error = errno;
        if (::close(fd) != 0 || !ok) {
            return makeError(SaveErrorOf(error), "écriture impossible : " + reasonFor(error));
        }
        return file;
    }
    return makeError(kSaveNoFreeName, "aucun nom temporaire libre");
}

// Leaves `other` with an empty path and fd -1, so its destructor removes and closes nothing.
TempFile::TempFile(TempFile&& other) noexcept
    : m_path(std::move(other.m_path)), m_fd(other.m_fd), m_folder(std::move(other.m_folder)), m_error(other.m_error) {
    other.m_path.clear();
    other.m_fd = -1;
}

TempFile& TempFile::operator=(TempFile&& other) noexcept {
    if (this != &other) {
        if (!m_path.empty()) ::unlink(m_path.c_str());
        if (m_fd >= 0) ::close(m_fd);
        m_path = std::move(other.m_path);
        m_fd = other.m_fd;
        m_folder = std::move(other.m_folder);
        m_error = other.m_error;
        other.m_path.clear();
        other.m_fd = -1;
    }
    return *this;
}

TempFile::~TempFile() {
    if (!m_path.empty()) ::unlink(m_path.c_str());
    if (m_fd >= 0) ::close(m_fd);
}

ClaimResult TempFile::moveTo(const std::string& target) {
    // An open descriptor means the file is still unnamed; linkUnnamed either links it or gives it
    // a hidden name and calls back here with m_fd at -1.
    if (m_fd >= 0) return linkUnnamed(target);
    // RENAME_NOREPLACE makes the rename fail with EEXIST instead of replacing an existing target.
    if (::renameat2(AT_FDCWD, m_path.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0) {
        m_path.clear();
        return ClaimResult::Moved;
    }
    if (errno == EEXIST) return ClaimResult::Taken;
    if (notSupported(errno)) return linkTo(target);  // file systems without it
    return fail("enregistrement impossible", errno);
}

// linkat fails when the name exists, so the name is claimed and the data put
// under it in one step. It reaches the unnamed file through /proc, which
// needs no privilege (AT_EMPTY_PATH does).
ClaimResult TempFile::linkUnnamed(const std::string& target) {
    const std::string self = "/proc/self/fd/" + std::to_string(m_fd);
    // AT_SYMLINK_FOLLOW makes linkat follow the /proc entry to the open file itself rather than
    // link the symlink.
    if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, target.c_str(), AT_SYMLINK_FOLLOW) == 0) {
        ::close(m_fd);
        m_fd = -1;
        return ClaimResult::Moved;
    }
    const int error = errno;
    if (error == EEXIST) return ClaimResult::Taken;
    // A missing /proc entry means /proc is not there, so the failure says nothing about the
    // target.
    const bool noProc = ::access(self.c_str(), F_OK) != 0;
    if (!noProc && !notSupported(error)) return fail("enregistrement impossible", error);
    // No /proc, or a file system that cannot link: go on with a named file.
    if (!giveName()) return fail("enregistrement impossible", errno);
    return moveTo(target);
}

// Copies the unnamed file into a hidden named one beside it.
bool TempFile::giveName() {
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string path = temporaryName(m_folder);
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno == EEXIST) continue;
        if (fd < 0) return false;
        // Copied rather than renamed, since an unnamed file has nothing to rename; the copy is
        // synced before it may take a name.
        const bool ok = copyContents(m_fd, fd) && ::fdatasync(fd) == 0;
        const int error = errno;
        ::close(fd);
        if (!ok) {
            ::unlink(path.c_str());
            // Restores the copy's error, which close and unlink may have overwritten, for the
            // caller's fail().
            errno = error;
            return false;
        }
        ::close(m_fd);
        m_fd = -1;
        m_path = std::move(path);
        return true;
    }
    // After 100 taken names, EEXIST reaches fail() and is reported as kSaveFailed.
    errno = EEXIST;
    return false;
}

// A hard link fails when the name exists, as the move above does.
ClaimResult TempFile::linkTo(const std::string& target) {
    // The temporary name is removed only after the target link exists, so the data always keeps at
    // least one name.
    if (::link(m_path.c_str(), target.c_str()) == 0) {
        ::unlink(m_path.c_str());
        m_path.clear();
        return ClaimResult::Moved;
    }
    if (errno == EEXIST) return ClaimResult::Taken;
    if (notSupported(errno) || errno == EMLINK) return claimThenRename(target);  // no links (FAT)
    return fail("enregistrement impossible", errno);
}

// Last resort: create the name exclusively (empty), then move the data onto
// our own placeholder.
ClaimResult TempFile::claimThenRename(const std::string& target) {
    // O_EXCL makes this claim fail with EEXIST when the name exists, a check that the plain rename
    // below lacks.
    const int fd = ::open(target.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) return errno == EEXIST ? ClaimResult::Taken : fail("enregistrement impossible", errno);
    ::close(fd);
    // The rename replaces only the empty placeholder just created; if it fails, the placeholder is
    // removed so no empty file stays under the target name.
    if (std::rename(m_path.c_str(), target.c_str()) != 0) {
        const int error = errno;
        ::unlink(target.c_str());
        return fail("enregistrement impossible", error);
    }
    m_path.clear();
    return ClaimResult::Moved;
}

ClaimResult TempFile::fail(const char* what, int error) {
    m_error = makeError(SaveErrorOf(error), std::string(what) + " : " + reasonFor(error));
    return ClaimResult::Failed;
}

}  // namespace ambrelo::convert
