#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "core/result.h"

namespace ambrelo::imaging {

// Where the rows and columns of one Adam7 pass (or of the whole image) lie.
struct PassGeometry {
    std::uint32_t firstRow;
    std::uint32_t firstColumn;
    std::uint32_t rowStep;
    std::uint32_t columnStep;
};

// The seven Adam7 passes (index 0..6), then the whole image (index 7).
inline constexpr std::array<PassGeometry, 8> kPassTable{{
    {0, 0, 8, 8},
    {0, 4, 8, 8},
    {4, 0, 8, 4},
    {0, 2, 4, 4},
    {2, 0, 4, 2},
    {0, 1, 2, 2},
    {1, 0, 2, 1},
    {0, 0, 1, 1},
}};
inline constexpr std::size_t kWholeImage = 7;

// Largest picture accepted: width * 32 * height must stay below 2^31.
inline constexpr std::uint64_t kMaxPixels = 67'108'863;

// The colour types PNG defines; IHDR holds no other once checked.
enum class PngColorType : std::uint8_t {
    Gray = 0,
    Rgb = 2,
    Palette = 3,
    GrayAlpha = 4,
    RgbAlpha = 6,
};

// Why an IHDR was refused, one reason per check (the code of the error
// ParsePngHeader returns).
enum class PngHeaderError {
    TooShort = 1,            // fewer than 13 data bytes
    BadWidth,                // 0, or 2^31 and more
    BadHeight,               // 0, or 2^31 and more
    BadBitDepth,             // not 1, 2, 4, 8 or 16
    BadColorType,            // not 0, 2, 3, 4 or 6
    DepthNotAllowed,         // a depth this colour type does not take
    BadCompressionMethod,    // not 0
    BadFilterMethod,         // not 0
    BadInterlaceMethod,      // not 0 or 1
    TooLarge,                // more pixels than kMaxPixels
};

// The IHDR chunk, checked, and the sizes derived from it.
struct PngHeader {
    std::uint32_t HdrWidth = 0;
    std::uint32_t HdrHeight = 0;
    std::uint8_t BitDepth = 0;
    PngColorType ColorType = PngColorType::Gray;
    std::uint8_t Interlace = 0;

    unsigned bitsPerPixel() const;
    // Bytes of one complete pixel (at least 1): how far back "left" is.
    unsigned filterUnit() const;
    // Bytes of a row of `columns` pixels, without its filter byte.
    std::size_t rowBytes(std::uint32_t columns) const;
    std::uint32_t passColumns(const PassGeometry& pass) const;
    std::uint32_t passRows(const PassGeometry& pass) const;
    // Size of the inflated image data: every row of every pass with its filter byte.
    std::uint64_t expectedSize() const;
};

// Reads and checks the 13 data bytes of IHDR. Depth and colour type must be
// one of the pairs PNG allows. A refusal's code is a PngHeaderError.
Result<PngHeader> ParsePngHeader(std::span<const std::uint8_t> data);

}  // namespace ambrelo::imaging
