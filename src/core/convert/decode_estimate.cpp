#include "core/convert/decode_estimate.h"

#include <algorithm>
#include <string>

#include "core/app/paths.h"
#include "core/convert/jpeg2000_header.h"
#include "core/convert/magick_limits.h"

namespace ambrelo::convert {

namespace {

// Every decode: the library's own tables, buffers and a few rows.
constexpr std::uint64_t kDecodeOverhead = 16ULL << 20;
// The rows a streaming decoder and the resize behind it keep in flight.
constexpr std::uint64_t kStreamedRows = 256;

std::uint64_t pixelsOf(VipsImage* image) { return std::uint64_t(image->Xsize) * std::uint64_t(image->Ysize); }

std::uint64_t sampleBytes(VipsImage* image) { return std::uint64_t(vips_format_sizeof(image->BandFmt)); }

// The whole picture as the loader hands it over.
std::uint64_t wholeImage(VipsImage* image) { return pixelsOf(image) * std::uint64_t(image->Bands) * sampleBytes(image); }

std::uint64_t someRows(VipsImage* image, std::uint64_t rows) {
    return std::uint64_t(image->Xsize) * std::uint64_t(image->Bands) * sampleBytes(image) * rows;
}

bool flagged(VipsImage* image, const char* name) {
    int value = 0;
    if (!vips_image_get_typeof(image, name)) return false;
    if (vips_image_get_int(image, name, &value) != 0) {
        vips_error_clear();
        return false;
    }
    return value != 0;
}

}  // namespace

std::uint64_t JpegCoefficientBytes(const unsigned char* file, std::size_t size, int width, int height) {
    if (size < 4 || file[0] != 0xFF || file[1] != 0xD8) return 0;
    std::size_t at = 2;
    while (at + 4 <= size) {
        if (file[at] != 0xFF) return 0;
        const unsigned marker = file[at + 1];
        if (marker == 0xFF) {  // fill byte
            ++at;
            continue;
        }
        const std::size_t length = (std::size_t(file[at + 2]) << 8) | file[at + 3];
        const bool frame = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (!frame) {
            if (length < 2) return 0;
            at += 2 + length;
            continue;
        }
        // P, Y, X, Nf, then Nf x (id, HV, Tq).
        const std::size_t header = at + 4;
        if (header + 6 > size) return 0;
        const unsigned components = file[header + 5];
        if (components == 0 || header + 6 + 3 * components > size) return 0;
        unsigned hMax = 1;
        unsigned vMax = 1;
        for (unsigned c = 0; c < components; ++c) {
            const unsigned hv = file[header + 6 + 3 * c + 1];
            hMax = std::max(hMax, hv >> 4);
            vMax = std::max(vMax, hv & 15U);
        }
        std::uint64_t bytes = 0;
        for (unsigned c = 0; c < components; ++c) {
            const unsigned hv = file[header + 6 + 3 * c + 1];
            const std::uint64_t h = std::max(1U, hv >> 4);
            const std::uint64_t v = std::max(1U, hv & 15U);
            // Blocks of 8 x 8 coefficients, 2 bytes each, padded to whole MCUs.
            const std::uint64_t columns = (std::uint64_t(width) * h + 8 * hMax - 1) / (8 * hMax);
            const std::uint64_t rows = (std::uint64_t(height) * v + 8 * vMax - 1) / (8 * vMax);
            bytes += (columns + h) * (rows + v) * 64 * 2;
        }
        return bytes;
    }
    return 0;
}

std::uint64_t DecodeMemoryEstimate(std::string_view loaderName, VipsImage* header, const unsigned char* file,
                                   std::size_t size) {
    const std::string loader = app::lowerAscii(loaderName);
    auto is = [&](const char* word) { return loader.find(word) != std::string::npos; };
    const std::uint64_t pixels = pixelsOf(header);
    std::uint64_t peak = someRows(header, kStreamedRows);
    if (is("jpeg") && flagged(header, "jpeg-multiscan")) {
        std::uint64_t coefficients = JpegCoefficientBytes(file, size, header->Xsize, header->Ysize);
        // An unreadable frame header: count every component at full size.
        if (coefficients == 0) coefficients = pixels * std::uint64_t(header->Bands) * 2;
        peak += coefficients;
    } else if (is("png") && flagged(header, "interlaced")) {
        peak += wholeImage(header);
    } else if (is("nsgif")) {
        peak += pixels * 4 * 2;  // the frame being drawn and the one before it
    } else if (is("jp2k")) {
        // OpenJPEG decodes a whole tile row into 32-bit samples; an untiled
        // image is one tile.
        const auto grid = ReadJpeg2000Grid(file, size);
        const std::uint64_t tileHeight = grid ? grid->tileHeight : 0;
        const std::uint64_t rows = tileHeight > 0 ? std::min<std::uint64_t>(tileHeight, header->Ysize)
                                                  : std::uint64_t(header->Ysize);
        peak += std::uint64_t(header->Xsize) * rows * std::uint64_t(header->Bands) * 4 * 2;
    } else if (is("heif")) {
        peak += wholeImage(header) + pixels * 3 * sampleBytes(header);  // RGB and its YCbCr planes
    } else if (is("webp")) {
        peak += pixels * 4;
    } else if (is("jxl")) {
        peak += wholeImage(header) + pixels * 3 * 4;  // RGB and the decoder's float planes
    }
    // The source stays in memory while it is decoded.
    return kDecodeOverhead + std::uint64_t(size) + peak;
}

std::uint64_t MagickDecodeMemoryEstimate(long long width, long long height, int bands, std::size_t sampleBytes) {
    const std::uint64_t pixels = std::uint64_t(std::max(0LL, width)) * std::uint64_t(std::max(0LL, height));
    const std::uint64_t cache = pixels * kMagickBytesPerPixel;
    const std::uint64_t inMemory = cache <= kMagickMemoryBytes ? cache : 0;  // else in a file
    return kDecodeOverhead + inMemory + pixels * std::uint64_t(std::max(1, bands)) * sampleBytes;
}

bool ExceedsMagickLimits(long long width, long long height) {
    if (width <= 0 || height <= 0) return false;
    const std::uint64_t pixels = std::uint64_t(width) * std::uint64_t(height);
    return pixels * kMagickBytesPerPixel > std::max(kMagickMemoryBytes, kMagickDiskBytes);
}

}  // namespace ambrelo::convert
