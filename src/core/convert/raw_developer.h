#pragma once

#include <vector>

#include "core/result.h"

namespace ambrelo::convert {

// Camera raw through LibRaw, from a file held in memory.

struct RawDevelopOptions {
    bool cameraWhiteBalance = true;  // as shot, not the daylight default
    bool autoBrightness = true;      // dcraw's automatic brightening
    bool halfSize = false;           // one pixel per 2x2 block: 4x cheaper
};

// 8-bit sRGB pixels, interleaved, upright (the camera's orientation applied).
struct RawPixels {
    int width = 0;
    int height = 0;
    int bands = 0;
    std::vector<unsigned char> data;
};

// Upright size of the developed image, read from the headers only.
Result<std::pair<int, int>> RawUprightSize(const std::vector<unsigned char>& file);

// A camera's own small rendering of the shot, stored in the raw file: a
// JPEG file, or 8-bit pixels (bands 1 or 3) when the camera stored a bitmap.
// Either comes in the sensor's orientation; `orientation` (EXIF numbering,
// 1..8) is the turn that makes it upright.
struct RawPreview {
    int orientation = 1;
    std::vector<unsigned char> jpeg;
    RawPixels bitmap;
};

// The largest embedded preview LibRaw finds; an error when there is none or
// it is stored in a form other than JPEG or 8-bit bitmap.
Result<RawPreview> ExtractRawPreview(const std::vector<unsigned char>& file);

Result<RawPixels> DevelopRaw(const std::vector<unsigned char>& file, RawDevelopOptions options);

}  // namespace ambrelo::convert
