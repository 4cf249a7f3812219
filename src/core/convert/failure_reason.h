#pragma once

#include <string>

namespace ambrelo::convert {

// The short French reason a user reads for a file that could not be
// converted, from the error's code: the image engine's codes (and LibRaw's
// own, negative ones) and those of saving a copy. The library's own text
// stays in the error's message, for those who ask for details.
std::string FailureReason(int code);

}  // namespace ambrelo::convert
