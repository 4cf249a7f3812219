#include "core/convert/magick_limits.h"

#include <cstdlib>
#include <mutex>
#include <string>

namespace ambrelo::convert {

namespace {

std::string mebibytes(std::uint64_t bytes) { return std::to_string(bytes >> 20) + "MiB"; }

}  // namespace

void LimitImageMagickResources() {
    static std::once_flag once;
    std::call_once(once, [] {
        // The system's policy (policy.xml) stays a ceiling: these only lower it.
        ::setenv("MAGICK_MEMORY_LIMIT", mebibytes(kMagickMemoryBytes).c_str(), 1);
        ::setenv("MAGICK_MAP_LIMIT", "0", 1);
        ::setenv("MAGICK_DISK_LIMIT", mebibytes(kMagickDiskBytes).c_str(), 1);
    });
}

}  // namespace ambrelo::convert
