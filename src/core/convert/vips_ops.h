#pragma once

// Small RAII helpers over libvips's C interface, which reports failure by
// return code (the C++ binding throws, and no exception may leave the core).

#include <vips/vips.h>

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/result.h"

namespace ambrelo::convert::vips {

struct Unref {
    void operator()(gpointer object) const { g_object_unref(object); }
};
using ImagePtr = std::unique_ptr<VipsImage, Unref>;
using SourcePtr = std::unique_ptr<VipsSource, Unref>;

// The failure of a libvips call, told by `what` alone: the library's own
// text is shared by every thread (see vips_ops.cpp).
Error lastError(std::string_view what);

// A source over memory that outlives every image made from it.
SourcePtr memorySource(const std::vector<unsigned char>& bytes);

// Name of the loader libvips picks from the content, or empty.
std::string findLoader(VipsSource* source);

// Opens the image (header only, pixels on demand, read top to bottom).
// `jpegShrink` > 1 asks the JPEG decoder to scale down by 2, 4 or 8.
// `strict` makes data that ends early or fails to decode an error; otherwise
// the decoder keeps what it could read.
Result<ImagePtr> open(VipsSource* source, bool isJpeg, int jpegShrink, bool strict = false);

// Decodes a file through ImageMagick, all at once, with its coder `coder`
// ("TGA", "PSD"...): ImageMagick never picks another from the content.
// `admit` sees the image's header before any pixel is decoded; an error it
// returns stops the decoding.
Result<ImagePtr> openWithMagick(const std::vector<unsigned char>& bytes, std::string_view ext,
                                std::string_view coder,
                                const std::function<Result<void>(VipsImage* header)>& admit);

// Wraps interleaved 8-bit pixels (copied).
Result<ImagePtr> fromPixels(const unsigned char* data, std::size_t size, int width, int height,
                            int bands);

// The steps of a web copy's pipeline; each returns a new image.
Result<ImagePtr> toSrgb(VipsImage* in);
Result<ImagePtr> resizeTo(VipsImage* in, int width, int height);
Result<ImagePtr> autorotate(VipsImage* in);
Result<ImagePtr> flattenOnWhite(VipsImage* in);
Result<ImagePtr> toUchar(VipsImage* in);
// 8-bit sRGB with 3 bands, or 4 when the image has alpha: grey is spread
// over three bands, extra bands are dropped.
Result<ImagePtr> toRgb8(VipsImage* in);
// Computes every pixel now, into memory.
Result<ImagePtr> materialize(VipsImage* in);

Result<std::vector<unsigned char>> saveJpeg(VipsImage* in, int quality, bool strip);
Result<std::vector<unsigned char>> saveAs(VipsImage* in, std::string_view ext, bool strip);

}  // namespace ambrelo::convert::vips
