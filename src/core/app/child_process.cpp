#include "core/app/child_process.h"

#ifndef _WIN32

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <thread>

extern char** environ;

namespace ambrelo::app {

namespace {

class SpawnSetup {
public:
    SpawnSetup() {
        posix_spawn_file_actions_init(&m_actions);
        posix_spawnattr_init(&m_attributes);
    }
    ~SpawnSetup() {
        posix_spawn_file_actions_destroy(&m_actions);
        posix_spawnattr_destroy(&m_attributes);
    }
    SpawnSetup(const SpawnSetup&) = delete;
    SpawnSetup& operator=(const SpawnSetup&) = delete;

    // A new process group led by the child (so the group can be killed as
    // one), default signal handling, the three standard streams on
    // /dev/null and every other descriptor closed.
    bool prepare() {
        sigset_t none;
        sigset_t all;
        sigemptyset(&none);
        sigfillset(&all);
        short flags = POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF;
        bool ok = posix_spawnattr_setpgroup(&m_attributes, 0) == 0 &&
                  posix_spawnattr_setsigmask(&m_attributes, &none) == 0 &&
                  posix_spawnattr_setsigdefault(&m_attributes, &all) == 0 &&
                  posix_spawnattr_setflags(&m_attributes, flags) == 0;
        for (int fd = 0; ok && fd <= 2; ++fd) {
            ok = posix_spawn_file_actions_addopen(&m_actions, fd, "/dev/null", fd == 0 ? O_RDONLY : O_WRONLY, 0) == 0;
        }
#if defined(__GLIBC__) && (__GLIBC__ > 2 || (__GLIBC__ == 2 && __GLIBC_MINOR__ >= 34))
        if (ok) ok = posix_spawn_file_actions_addclosefrom_np(&m_actions, 3) == 0;
#endif
        return ok;
    }

    const posix_spawn_file_actions_t* actions() const { return &m_actions; }
    const posix_spawnattr_t* attributes() const { return &m_attributes; }

private:
    posix_spawn_file_actions_t m_actions;
    posix_spawnattr_t m_attributes;
};

// True once the child has ended, without reaping it: while it stays a zombie
// its process id, which is also its group's id, cannot be given to anyone
// else, so killing the group cannot hit a stranger.
bool hasEnded(pid_t pid) {
    siginfo_t info{};
    while (::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) < 0) {
        if (errno != EINTR) return true;
    }
    return info.si_pid == pid;
}

ChildOutcome reap(pid_t pid, bool timedOut) {
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    ChildOutcome outcome;
    outcome.timedOut = timedOut;
    outcome.exited = !timedOut && WIFEXITED(status);
    if (outcome.exited) outcome.exitCode = WEXITSTATUS(status);
    return outcome;
}

}  // namespace

Result<ChildOutcome> runChildProcess(const std::vector<std::string>& argv, std::chrono::milliseconds timeout) {
    if (argv.empty() || argv.front().empty()) return makeError(kProgramNotFound, "aucun programme à lancer");
    std::vector<char*> args;
    for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);

    SpawnSetup setup;
    if (!setup.prepare()) return makeError(kProgramNotStarted, "préparation du lancement impossible");
    pid_t pid = -1;
    const bool searchPath = argv.front().find('/') == std::string::npos;
    const int rc = searchPath
                       ? ::posix_spawnp(&pid, args[0], setup.actions(), setup.attributes(), args.data(), environ)
                       : ::posix_spawn(&pid, args[0], setup.actions(), setup.attributes(), args.data(), environ);
    if (rc == ENOENT || rc == EACCES || rc == ENOTDIR || rc == ENOEXEC) {
        return makeError(kProgramNotFound, "programme introuvable : " + argv.front());
    }
    if (rc != 0) return makeError(kProgramNotStarted, std::string("lancement impossible : ") + std::strerror(rc));

    const auto deadline = std::chrono::steady_clock::now() + timeout;
    auto pause = std::chrono::milliseconds(5);
    bool timedOut = false;
    while (!hasEnded(pid)) {
        if (std::chrono::steady_clock::now() >= deadline) {
            timedOut = true;
            break;
        }
        std::this_thread::sleep_for(pause);
        pause = std::min(pause * 2, std::chrono::milliseconds(50));
    }
    ::kill(-pid, SIGKILL);  // the group: the program's helpers, and the program itself on a time-out
    return reap(pid, timedOut);
}

}  // namespace ambrelo::app

#endif  // _WIN32
