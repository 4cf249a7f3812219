#include "core/convert/temp_folder.h"

#include <glib.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "core/convert/magick_limits.h"

namespace ambrelo::convert {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kPrefix = "ambrelo-run-";

std::string& folder() {
    static std::string path;
    return path;
}

std::string systemTempFolder() {
    const char* env = std::getenv("TMPDIR");
    return env && *env ? env : "/tmp";
}

// "ambrelo-run-<pid>-XXXXXX" -> pid, or 0 when the name is not one of ours.
pid_t pidOf(const std::string& name) {
    if (name.compare(0, kPrefix.size(), kPrefix) != 0) return 0;
    const std::string rest = name.substr(kPrefix.size());
    const std::size_t dash = rest.find('-');
    if (dash == 0 || dash == std::string::npos || dash > 9) return 0;
    pid_t pid = 0;
    for (std::size_t i = 0; i < dash; ++i) {
        if (rest[i] < '0' || rest[i] > '9') return 0;
        pid = pid * 10 + (rest[i] - '0');
    }
    return pid;
}

bool running(pid_t pid) { return ::kill(pid, 0) == 0 || errno == EPERM; }

pid_t g_owner = 0;

// A forked child that exits without exec must not take its parent's folder.
void removeOnExit() {
    std::error_code ec;
    if (!folder().empty() && ::getpid() == g_owner) fs::remove_all(folder(), ec);
}

}  // namespace

void RemoveDeadTempFolders(const std::string& base) {
    std::error_code ec;
    for (fs::directory_iterator it(base, ec); !ec && it != fs::directory_iterator(); it.increment(ec)) {
        const std::string path = it->path().string();
        const pid_t pid = pidOf(it->path().filename().string());
        struct stat info {};
        // Only real folders of ours: never through a link, never another user's.
        if (pid <= 0 || ::lstat(path.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) ||
            info.st_uid != ::geteuid() || running(pid)) {
            continue;
        }
        std::error_code removeError;
        fs::remove_all(path, removeError);
    }
}

const std::string& SetUpTempFolder() {
    if (!folder().empty()) return folder();
    // ImageMagick's environment is all set here, before any thread starts.
    LimitImageMagickResources();
    const std::string base = systemTempFolder();
    RemoveDeadTempFolders(base);
    std::string pattern = base + "/" + std::string(kPrefix) + std::to_string(::getpid()) + "-XXXXXX";
    if (!::mkdtemp(pattern.data())) {
        folder() = base;  // nothing of ours to remove at exit
        return folder();
    }
    // ImageMagick puts its pixel caches where this says.
    ::setenv("MAGICK_TEMPORARY_PATH", pattern.c_str(), 1);
    // GLib reads TMPDIR once and keeps it: libvips's temporary images follow
    // it, while programs started from here still get the user's own TMPDIR.
    const char* previous = std::getenv("TMPDIR");
    const std::string saved = previous ? previous : "";
    ::setenv("TMPDIR", pattern.c_str(), 1);
    g_get_tmp_dir();
    if (previous) {
        ::setenv("TMPDIR", saved.c_str(), 1);
    } else {
        ::unsetenv("TMPDIR");
    }
    folder() = pattern;
    g_owner = ::getpid();
    std::atexit(removeOnExit);
    return folder();
}

const std::string& TempFolder() {
    if (folder().empty()) {
        static const std::string fallback = systemTempFolder();
        return fallback;
    }
    return folder();
}

}  // namespace ambrelo::convert
