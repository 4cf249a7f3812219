#include "core/convert/format_filter.h"

#include <algorithm>

namespace ambrelo::convert {

namespace {

// The camera raw formats of the table; LibRaw develops them.
constexpr std::array<std::string_view, 17> kCameraRaw = {
    "orf", "cr2", "nef", "crw", "mrw", "raf", "erf", "3fr", "dcr",
    "raw", "dng", "pef", "x3f", "arw", "sr2", "mef", "prf"};

}  // namespace

bool IsKnownFormat(std::string_view lowerExt) {
    return std::find(kFormatTable.begin(), kFormatTable.end(), lowerExt) != kFormatTable.end();
}

bool IsCameraRaw(std::string_view lowerExt) {
    return std::find(kCameraRaw.begin(), kCameraRaw.end(), lowerExt) != kCameraRaw.end();
}

}  // namespace ambrelo::convert
