#pragma once

#include <vips/vips.h>

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace ambrelo::convert {

// What decoding an image will hold in memory at its peak, from its header
// alone. Most decoders stream a few rows at a time, but some must hold the
// whole picture: a progressive JPEG's coefficients, an interlaced PNG,
// HEIF/AVIF, WebP, JPEG XL, a JPEG 2000 tile, a GIF frame.
// `loaderName` is the libvips loader's class name; `file` the source bytes,
// held in memory meanwhile and counted too.
std::uint64_t DecodeMemoryEstimate(std::string_view loaderName, VipsImage* header, const unsigned char* file,
                                   std::size_t size);

// The same for ImageMagick (its pixel cache, in memory when small enough,
// and the copy libvips makes of the decoded pixels: `bands` samples of
// `sampleBytes` each).
std::uint64_t MagickDecodeMemoryEstimate(long long width, long long height, int bands, std::size_t sampleBytes);

// True when ImageMagick's limits cannot hold the pixel cache of such a picture.
bool ExceedsMagickLimits(long long width, long long height);

// Bytes libjpeg keeps for the coefficients of a multi-scan (progressive)
// JPEG of width x height, from the sampling factors of its frame header; 0
// when the frame header cannot be read.
std::uint64_t JpegCoefficientBytes(const unsigned char* file, std::size_t size, int width, int height);

}  // namespace ambrelo::convert
