#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "core/imaging/png_header.h"
#include "core/imaging/png_pixels.h"
#include "core/imaging/zlib_binding.h"
#include "core/result.h"

namespace ambrelo::imaging {

class cBitmap32;

// Why a PNG could not be decoded (the reader still answers that it is a PNG).
enum class PngError {
    BadHeader = 1,
    BadChunkLength,    // a length of 2^31 or more
    ChunkPastEnd,      // a chunk's last byte lies beyond the data
    BadCrc,            // IHDR, PLTE or IDAT with a CRC that does not match
    BadPalette,        // PLTE of a length not divisible by 3
    NoImageData,
    NoEnd,             // the data ends before IEND
    OutOfMemory,
    Inflate,           // neither zlib nor the own inflater could inflate
    ShortImageData,    // the image data holds fewer rows than the header says
    BadFilter,         // unknown filter type in an interlaced image
    BadPaletteIndex,
};

// Reads one PNG into a cBitmap32 as premultiplied BGRA pixels, with its own
// decoder: zlib (found at run time) checks the chunk CRCs and inflates; with
// no zlib the reader inflates by itself and checks no CRC.
//
// One reader serves one read. Used on the thread that owns the bitmap.
class cPngReader {
public:
    // `zlibNames`: the library files the zlib probe tries (empty: no zlib).
    explicit cPngReader(std::span<const ZlibCandidate> zlibNames = PlatformZlibNames());

    // True when the `streamLength` bytes of `inStream` from `streamOffset`
    // start with the PNG signature, whether or not `cHost` could be filled;
    // false (the bitmap untouched) otherwise. The token is accepted for the
    // callers' sake: no platform decoder is used.
    bool LoadStream(std::span<const std::uint8_t> inStream, cBitmap32& cHost, std::size_t streamOffset,
                    std::size_t streamLength, int gdiToken = 0);

    // Why the last read failed (code 0 when it did not).
    const Error& failure() const { return m_failure; }
    int ZlibKind() const { return m_zlib.ZlibKind(); }

private:
    struct InflatedData {
        std::unique_ptr<std::uint8_t[]> bytes;
        std::size_t size = 0;
    };

    Result<void> decodeCatchingOutOfMemory(cBitmap32& host);
    Result<void> decode(cBitmap32& host);
    Result<void> walkChunks();
    Result<void> readChunk(std::uint32_t type, std::size_t offset, std::uint32_t length);
    void appendImageData(std::span<const std::uint8_t> data);
    bool crcMatches(std::size_t offset, std::uint32_t length);
    void readTransparency(std::span<const std::uint8_t> data);
    Result<InflatedData> inflate();
    void preparePalette();
    Result<void> convert(std::uint8_t* inflated, cBitmap32& host);
    Result<void> convertPass(std::uint8_t* data, const PassGeometry& pass, const PngPixelConverter& converter,
                             std::uint8_t* bits);

    std::span<const std::uint8_t> m_sourceView;
    ZlibBinding m_zlib;
    bool m_checkCrc = false;
    bool m_haveHeader = false;
    PngHeader m_header;
    PngColours m_colours;
    std::span<const std::uint8_t> m_imageView;  // all the image data
    std::vector<std::uint8_t> m_imageData;      // its copy when split over several IDATs
    Error m_failure;
};

}  // namespace ambrelo::imaging
