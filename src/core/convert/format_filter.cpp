/*
 * Answers whether a lower-case extension belongs to one of three fixed tables, by linear search:
 * the full format table of the header, its camera raw subset, and the formats copied only as JPEG.
 */
#include "core/convert/format_filter.h"

#include <algorithm>

namespace ambrelo::convert {

namespace {

// The camera raw formats of the table; LibRaw develops them.
constexpr std::array<std::string_view, 17> kCameraRaw = {
    "orf", "cr2", "nef", "crw", "mrw", "raf", "erf", "3fr", "dcr",
    "raw", "dng", "pef", "x3f", "arw", "sr2", "mef", "prf"};

constexpr std::array<std::string_view, 5> kJpegCopyOnly = {"heic", "heif", "avif", "webp", "jxl"};

// The comparison is exact and case-sensitive, so callers must lower-case the extension and drop
// its dot first: "JPG" or ".jpg" is not found.
bool contains(const auto& table, std::string_view lowerExt) {
    return std::find(table.begin(), table.end(), lowerExt) != table.end();
}

}  // namespace

bool IsKnownFormat(std::string_view lowerExt) {
    return contains(kFormatTable, lowerExt);
}

bool IsCameraRaw(std::string_view lowerExt) {
    return contains(kCameraRaw, lowerExt);
}

bool IsCopiedAsJpegOnly(std::string_view lowerExt) { return contains(kJpegCopyOnly, lowerExt); }

}  // namespace ambrelo::convert
