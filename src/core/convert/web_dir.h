#pragma once

#include <string>

#include "core/result.h"

namespace ambrelo::convert {

// Makes sure the web-copies folder exists and takes new files, creating it
// (one level) when needed. When it cannot, the error's message says so in
// French, naming the folder and the cause, so that a front end can tell the
// user once instead of letting every photo fail on its own. Safe on any
// thread; touches the disk.
Result<void> PrepareWebDir(const std::string& webDir);

}  // namespace ambrelo::convert
