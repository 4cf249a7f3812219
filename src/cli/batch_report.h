#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "core/convert/batch.h"

namespace ambrelo::cli {

// What the headless program says once a batch is over, in French: the
// copies made and where, the copies made with a warning, the files passed
// over, the failures with their reason, the paths that did not exist.
void printSummary(std::FILE* out, const convert::BatchSummary& summary,
                  const std::vector<std::string>& missing);

// "1 copie" / "2 copies".
std::string countOf(std::size_t n, const char* singular, const char* plural);

}  // namespace ambrelo::cli
