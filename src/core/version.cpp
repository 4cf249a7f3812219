/*
 * Returns the version string that the build defines as AMBRELO_VERSION.
 */
#include "core/version.h"

namespace ambrelo {

const char* version() { return AMBRELO_VERSION; }

}  // namespace ambrelo
