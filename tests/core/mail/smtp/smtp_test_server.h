/*
 * Test helpers that start a Python SMTP server process and read back what it stored.
 * SmtpTestServer runs a script with python3, learns its listening port from the first line the
 * child prints on a pipe, and later reads the numbered files the script leaves in its output
 * folder: n.txt holds one tab-separated fact per line, and n.att holds the saved attachments.
 * MailFacts, all and one turn those facts into values the tests compare. runCommand and
 * makeCertificate make the certificate that the TLS servers are given.
 */
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

// The environment passed on to posix_spawn, so child processes see the test's own variables.
extern char** environ;

namespace ambrelo::mail::testkit {

// Runs a command quietly, waits for it; true when it exited with 0.
inline bool runCommand(std::vector<std::string> args) {
    // The pointers refer into `args`, which is taken by value and lives until the child has been
    // waited for.
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t quiet;
    posix_spawn_file_actions_init(&quiet);
    // The child's stdout and stderr go to /dev/null, so only the exit status is seen.
    posix_spawn_file_actions_addopen(&quiet, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&quiet, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    // posix_spawnp searches PATH for argv[0]; a non-zero result means no child exists, and there
    // is nothing to wait for.
    const int spawned = posix_spawnp(&pid, argv[0], &quiet, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&quiet);
    if (spawned != 0) return false;
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// A throwaway certificate for 127.0.0.1 and localhost, made by openssl.
inline bool makeCertificate(const std::string& folder) {
    return runCommand({"openssl", "req", "-x509", "-newkey", "ec", "-pkeyopt",
                       "ec_paramgen_curve:prime256v1", "-nodes", "-days", "1", "-subj", "/CN=127.0.0.1",
                       "-addext", "subjectAltName=IP:127.0.0.1,DNS:localhost", "-keyout",
                       folder + "/key.pem", "-out", folder + "/cert.pem"});
}

// What the server's email parser read in one received mail: key -> values.
using MailFacts = std::multimap<std::string, std::string>;

// Reverses the server's escaping: "a\\nb" becomes a, a line break, then b. Any other escaped
// character stands for itself, so "\\\\" gives a single backslash, and a lone trailing backslash
// is kept.
inline std::string unescape(const std::string& v) {
    std::string out;
    for (std::size_t i = 0; i < v.size(); ++i) {
        if (v[i] != '\\' || i + 1 == v.size()) {
            out += v[i];
            continue;
        }
        const char n = v[++i];
        out += n == 'n' ? '\n' : n == 'r' ? '\r' : n == 't' ? '\t' : n;
    }
    return out;
}

inline std::vector<std::string> all(const MailFacts& facts, const std::string& key) {
    std::vector<std::string> out;
    // Equal keys keep the order in which they were inserted into the multimap, so the values come
    // back in the order of the file's lines.
    for (auto [it, end] = facts.equal_range(key); it != end; ++it) out.push_back(it->second);
    return out;
}

inline std::string one(const MailFacts& facts, const std::string& key) {
    const auto values = all(facts, key);
    // Zero or several values give a marker such as "<0 values>", so a mismatch shows how many were
    // found instead of comparing a wrong one.
    return values.size() == 1 ? values.front() : "<" + std::to_string(values.size()) + " values>";
}

// The server of server.py (or of another script of this folder that takes
// the same --host and --out), on `host` and a free port, writing into `out`.
class SmtpTestServer {
public:
    SmtpTestServer(const std::string& host, const std::string& out, std::vector<std::string> extra,
                   const std::string& script = "server.py")
        : m_out(out) {
        // The output folder must exist before the script writes into it.
        std::filesystem::create_directories(out);
        // AMBRELO_SOURCE_DIR is joined to a literal by concatenation, so it must expand to a
        // string literal.
        std::vector<std::string> args = {"/usr/bin/python3",
                                         AMBRELO_SOURCE_DIR "/tests/core/mail/smtp/" + script,
                                         "--host", host, "--out", out};
        args.insert(args.end(), extra.begin(), extra.end());
        int fds[2];
        if (pipe(fds) != 0) return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // The child's stdout becomes the pipe's write end, and its copy of the read end is closed.
        posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
        posix_spawn_file_actions_addclose(&actions, fds[0]);
        std::vector<char*> argv;
        for (std::string& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        if (posix_spawn(&m_pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) m_pid = -1;
        posix_spawn_file_actions_destroy(&actions);
        // The parent closes its write end, so fgets sees end of file if the child exits or never
        // starts, instead of blocking.
        close(fds[1]);
        FILE* in = fdopen(fds[0], "r");
        char line[128] = {};
        // Only a first line of the form "PORT n" sets the port; anything else, or no line at all,
        // leaves 0, which callers treat as not listening.
        if (in && fgets(line, sizeof line, in) && std::sscanf(line, "PORT %d", &m_port) != 1) m_port = 0;
        if (in) fclose(in);
    }
    ~SmtpTestServer() {
        // SIGTERM is followed by waitpid, so no exited child is left unreaped; a failed spawn
        // leaves m_pid at -1 and nothing to kill.
        if (m_pid > 0) {
            kill(m_pid, SIGTERM);
            int status = 0;
            waitpid(m_pid, &status, 0);
        }
    }
    // Copies are refused because two objects would signal and wait on the same child.
    SmtpTestServer(const SmtpTestServer&) = delete;
    SmtpTestServer& operator=(const SmtpTestServer&) = delete;

    int port() const { return m_port; }

    // Number of mails received so far.
    int received() const {
        int n = 0;
        while (std::filesystem::exists(m_out + "/" + std::to_string(n + 1) + ".txt")) ++n;
        return n;
    }

    MailFacts facts(int number) const {
        MailFacts facts;
        std::ifstream in(m_out + "/" + std::to_string(number) + ".txt");
        for (std::string line; std::getline(in, line);) {
            const std::size_t tab = line.find('\t');
            // The split is at the first tab, so a value may itself contain tabs; lines without a
            // tab are skipped.
            if (tab != std::string::npos) facts.emplace(line.substr(0, tab), unescape(line.substr(tab + 1)));
        }
        return facts;
    }

    std::string attachmentBytes(int number, const std::string& name) const {
        std::ifstream in(m_out + "/" + std::to_string(number) + ".att/" + name, std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        // When the file could not be opened, `in` is in a failed state and "<missing>" is
        // returned; an existing empty file gives an empty string.
        return in ? s.str() : std::string("<missing>");
    }

    std::string authLog() const { return file("auth.log"); }

    // A text file the server wrote into its folder; empty when there is none.
    std::string file(const std::string& name) const {
        std::ifstream in(m_out + "/" + name);
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }

private:
    std::string m_out;
    pid_t m_pid = -1;
    int m_port = 0;
};

}  // namespace ambrelo::mail::testkit
