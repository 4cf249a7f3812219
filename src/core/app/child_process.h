#pragma once

#include <chrono>
#include <string>
#include <vector>

#include "core/result.h"

namespace ambrelo::app {

enum ChildProcessError {
    kProgramNotFound = 1,   // no such program (or not executable)
    kProgramNotStarted = 2, // the system refused to start it
};

// How a program run by runChildProcess ended.
struct ChildOutcome {
    bool timedOut = false;  // killed, with its whole process group, at the time-out
    bool exited = false;    // ended by itself with `exitCode`
    int exitCode = -1;
};

// Runs `argv` (argv[0] is searched in PATH when it holds no '/') with no
// shell between, so no argument is ever interpreted. The program gets a
// process group of its own, stdin, stdout and stderr on /dev/null, and none
// of this process's other open files. Blocks until it ends or `timeout`
// passes; at the time-out the whole group is killed, so helpers it started
// go too. Whatever the group left running after a normal end is killed as
// well, so that nothing outlives the call.
//
// Blocking: call it on a worker thread. Safe on several threads at once.
Result<ChildOutcome> runChildProcess(const std::vector<std::string>& argv, std::chrono::milliseconds timeout);

}  // namespace ambrelo::app
