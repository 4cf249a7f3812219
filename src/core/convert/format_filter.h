#pragma once

#include <array>
#include <string_view>

namespace ambrelo::convert {

// The image formats a batch converts, by lower-case extension, in the order
// they are compared. Longer spellings (jpeg, tiff) are deliberately absent.
// Today's phone and web formats come last, so that an index into the table
// (the fuzz target's first byte) keeps its meaning for the older ones.
inline constexpr std::array<std::string_view, 40> kFormatTable = {
    "bmp", "gif", "png", "jpg", "ico", "tif", "psd", "mng", "jng", "orf",
    "cr2", "nef", "crw", "mrw", "raf", "erf", "3fr", "dcr", "raw", "dng",
    "pef", "x3f", "arw", "sr2", "mef", "prf", "j2k", "j2c", "pcx", "wmf",
    "wbmp", "tga", "pgx", "ras", "pnm", "heic", "heif", "avif", "webp", "jxl"};

// True when `lowerExt` (already lower-cased, no dot) is in the table.
bool IsKnownFormat(std::string_view lowerExt);

// True for the camera raw extensions of the table, which go to LibRaw.
bool IsCameraRaw(std::string_view lowerExt);

// True for the formats whose copies are always JPEG files, even under a name
// that already holds "_web": HEIF, AVIF, WebP and JPEG XL, which many
// recipients still cannot open.
bool IsCopiedAsJpegOnly(std::string_view lowerExt);

}  // namespace ambrelo::convert
