/*
 * Reads whole files under a size cap and replaces files in one step. The POSIX write resolves a
 * symbolic link and creates a unique temporary beside the target. It copies the old permissions
 * into the temporary, writes and fsyncs it, renames it over the target, then fsyncs the folder;
 * any failure removes the temporary. The Windows write uses a fixed ".tmp" name and MoveFileExA.
 */
#include "core/app/file_io.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <system_error>

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include "core/app/paths.h"

namespace ambrelo::app {

namespace {

Error writeError(const std::string& path, const std::string& why) {
    return makeError(kFileWriteFailed, "cannot write " + path + ": " + why);
}

#ifndef _WIN32
bool writeAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR) continue;
        // A short write loops on the remaining bytes. A zero-byte write is treated as failure,
        // since looping on it could never finish.
        if (n <= 0) return false;
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

void syncFolder(const std::string& path) {
    std::string folder = GetFolderPart(path);
    if (folder.empty()) folder = ".";
    // Syncing the folder makes the rename itself survive a crash. Failures here are ignored
    // because the new content is already in place.
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

// Writes the temporary file, flushed; the caller renames it.
Result<void> fillTemporary(int fd, const std::string& path, std::string_view bytes) {
    struct stat old {};
    // The mask 07777 keeps the permission, setuid, setgid and sticky bits and drops the file type.
    // When there is no old file, mkstemp's 0600 stays.
    if (::stat(path.c_str(), &old) == 0) ::fchmod(fd, old.st_mode & 07777);
    if (!writeAll(fd, bytes)) return writeError(path, std::strerror(errno));
    if (::fsync(fd) != 0) return writeError(path, std::strerror(errno));
    return {};
}
#endif

}  // namespace

Result<std::string> readWholeFile(const std::string& path, std::size_t limit) {
    std::error_code ec;
    if (!FileExists(path)) return makeError(kFileMissing, "no file " + path);
    const auto size = std::filesystem::file_size(path, ec);
    if (ec) return makeError(kFileReadFailed, "cannot read " + path + ": " + ec.message());
    if (size > limit) return makeError(kFileTooLarge, path + " is too large");
    std::ifstream in(path, std::ios::binary);
    if (!in) return makeError(kFileReadFailed, "cannot open " + path);
    std::string bytes(static_cast<std::size_t>(size), '\0');
    in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // The string is shrunk to what was actually read, in case the file got shorter after its size
    // was taken.
    bytes.resize(static_cast<std::size_t>(in.gcount()));
    if (in.bad()) return makeError(kFileReadFailed, "cannot read " + path);
    return bytes;
}

#ifdef _WIN32
Result<void> writeFileAtomically(const std::string& path, std::string_view bytes) {
    const std::string temporary = path + ".tmp";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        out.flush();
        if (!out) {
            out.close();
            std::remove(temporary.c_str());
            return writeError(path, "write failed");
        }
    }
    // MOVEFILE_WRITE_THROUGH makes the call return only after the move has been flushed to disk.
    if (!MoveFileExA(temporary.c_str(), path.c_str(),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        DeleteFileA(temporary.c_str());
        return writeError(path, "rename failed");
    }
    return {};
}
#else
// A settings file kept elsewhere and linked into place (dotfile managers do
// this) is updated where it lives instead of having its link replaced.
std::string resolveLink(const std::string& path) {
    std::error_code ec;
    if (!std::filesystem::is_symlink(path, ec)) return path;
    // canonical resolves every link in the chain. If it fails, the link path itself is used, and
    // the rename then replaces the link.
    const auto target = std::filesystem::canonical(path, ec);
    return ec ? path : target.string();
}

Result<void> writeFileAtomically(const std::string& linkOrPath, std::string_view bytes) {
    const std::string path = resolveLink(linkOrPath);
    std::string temporary = path + ".XXXXXX";
    // The temporary sits beside the target so the rename stays within one file system; mkstemp
    // fills in the X's in place.
    const int fd = ::mkstemp(temporary.data());  // O_EXCL, mode 0600
    if (fd < 0) return writeError(path, std::strerror(errno));
    Result<void> filled = fillTemporary(fd, path, bytes);
    // A close failure is reported only when nothing failed before, so the first error is the one
    // returned.
    if (::close(fd) != 0 && filled.ok()) filled = writeError(path, std::strerror(errno));
    if (filled.ok() && ::rename(temporary.c_str(), path.c_str()) != 0) {
        filled = writeError(path, std::strerror(errno));
    }
    if (!filled.ok()) {
        ::unlink(temporary.c_str());
        return filled;
    }
    syncFolder(path);
    return {};
}
#endif

}  // namespace ambrelo::app
