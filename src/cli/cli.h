#pragma once

#include <string>
#include <vector>

namespace ambrelo::cli {

// Exit codes of the headless program.
inline constexpr int kExitOk = 0;
inline constexpr int kExitSomeFailed = 1;
inline constexpr int kExitUsage = 2;
inline constexpr int kExitCancelled = 130;  // the shell's code for Ctrl-C

struct CliOptions {
    bool help = false;
    bool version = false;
    bool runInline = false;  // debug: run the batch on the calling thread
    bool verbose = false;    // the libraries' own words beside each failure
    std::vector<std::string> paths;
    std::string error;       // bad usage, in French; empty when fine
};

CliOptions parseArguments(int argc, char** argv);

// True when the program should run without a window: asked with
// --headless (or --help, --version), or no display to open one on.
bool wantsHeadless(int argc, char** argv);

// The headless program: converts the photos or folder named on the command
// line, shows the progress on the terminal, prints a summary.
int runCli(int argc, char** argv);

}  // namespace ambrelo::cli
