#include "core/imaging/png_reader.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>

#include "core/imaging/bitmap32.h"
#include "core/imaging/inflater.h"
#include "core/imaging/png_unfilter.h"

namespace ambrelo::imaging {

namespace {

constexpr std::uint8_t kSignature[8] = {137, 80, 78, 71, 13, 10, 26, 10};

constexpr std::uint32_t chunkType(const char (&name)[5])
{
    return (std::uint32_t(std::uint8_t(name[0])) << 24) | (std::uint32_t(std::uint8_t(name[1])) << 16) |
           (std::uint32_t(std::uint8_t(name[2])) << 8) | std::uint32_t(std::uint8_t(name[3]));
}

constexpr std::uint32_t kIHDR = chunkType("IHDR");
constexpr std::uint32_t kPLTE = chunkType("PLTE");
constexpr std::uint32_t kTRNS = chunkType("tRNS");
constexpr std::uint32_t kIDAT = chunkType("IDAT");
constexpr std::uint32_t kIEND = chunkType("IEND");

std::uint32_t bigEndian32(const std::uint8_t* p)
{
    return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) | p[3];
}

Error fail(PngError why, const char* message)
{
    return makeError(static_cast<int>(why), message);
}

}  // namespace

cPngReader::cPngReader(std::span<const ZlibCandidate> zlibNames) : m_zlib(zlibNames) {}

bool cPngReader::LoadStream(std::span<const std::uint8_t> inStream, cBitmap32& cHost, std::size_t streamOffset,
                            std::size_t streamLength, int /*gdiToken*/)
{
    if (streamOffset > inStream.size() || streamLength > inStream.size() - streamOffset)
        return false;
    m_sourceView = inStream.subspan(streamOffset, streamLength);
    if (m_sourceView.size() < sizeof kSignature || !std::equal(kSignature, kSignature + 8, m_sourceView.begin())) {
        m_sourceView = {};
        return false;
    }
    const Result<void> decoded = decodeCatchingOutOfMemory(cHost);
    m_failure = decoded ? Error{} : decoded.error();
    if (!decoded)
        cHost.ReleaseDIB();
    m_sourceView = {};
    m_imageView = {};
    m_imageData = {};
    return true;
}

// Gathering split image data may need more memory than there is; that is a
// failed read like any other, never an exception out of the reader.
Result<void> cPngReader::decodeCatchingOutOfMemory(cBitmap32& host)
{
    try {
        return decode(host);
    } catch (const std::bad_alloc&) {
        return fail(PngError::OutOfMemory, "out of memory");
    }
}

Result<void> cPngReader::decode(cBitmap32& host)
{
    m_checkCrc = m_zlib.present();
    m_header = PngHeader{};
    m_colours = PngColours{};
    m_haveHeader = false;
    m_imageData.clear();
    m_imageView = {};

    Result<void> walked = walkChunks();
    if (!walked)
        return walked;
    if (m_imageView.empty())
        return fail(PngError::NoImageData, "no image data");

    Result<InflatedData> inflated = inflate();
    m_imageView = {};
    m_imageData = {};
    if (!inflated)
        return inflated.error();
    preparePalette();
    if (!host.InitBlank(static_cast<int>(m_header.HdrWidth), static_cast<int>(m_header.HdrHeight)))
        return fail(PngError::OutOfMemory, "bitmap cannot be made");
    return convert(inflated->bytes.get(), host);
}

// Chunks: length, type, data, CRC. The order of chunks is not checked; what
// is needed is taken wherever it stands, up to IEND.
Result<void> cPngReader::walkChunks()
{
    const std::size_t size = m_sourceView.size();
    std::size_t offset = 8;
    while (offset + 8 <= size) {
        const std::uint32_t length = bigEndian32(&m_sourceView[offset]);
        if (length >= 0x80000000u)
            return fail(PngError::BadChunkLength, "bad chunk length");
        if (std::uint64_t{offset} + length + 12 > size)
            return fail(PngError::ChunkPastEnd, "chunk runs past the end of the data");
        const std::uint32_t type = bigEndian32(&m_sourceView[offset + 4]);
        if (type == kIEND)
            return m_haveHeader ? Result<void>() : fail(PngError::BadHeader, "no IHDR");
        if (length > 0) {
            Result<void> read = readChunk(type, offset, length);
            if (!read)
                return read;
        }
        offset += std::size_t{length} + 12;
    }
    return fail(offset == size ? PngError::NoEnd : PngError::ChunkPastEnd, "data ends before IEND");
}

Result<void> cPngReader::readChunk(std::uint32_t type, std::size_t offset, std::uint32_t length)
{
    const std::span<const std::uint8_t> data = m_sourceView.subspan(offset + 8, length);
    const PngColorType colorType = m_header.ColorType;
    if (type == kIHDR) {
        if (!crcMatches(offset, length))
            return fail(PngError::BadCrc, "IHDR CRC mismatch");
        Result<PngHeader> header = ParsePngHeader(data);
        if (!header)
            return fail(PngError::BadHeader, header.error().message.c_str());
        m_header = *header;
        m_haveHeader = true;
    } else if (type == kPLTE) {
        if (colorType == PngColorType::Gray || colorType == PngColorType::GrayAlpha)
            return {};
        if (!crcMatches(offset, length))
            return fail(PngError::BadCrc, "PLTE CRC mismatch");
        if (length % 3 != 0)
            return fail(PngError::BadPalette, "PLTE length not a multiple of 3");
        m_colours.Palette.assign(data.begin(), data.end());
    } else if (type == kTRNS) {
        if (colorType == PngColorType::GrayAlpha || colorType == PngColorType::RgbAlpha || !crcMatches(offset, length))
            return {};
        readTransparency(data);
    } else if (type == kIDAT) {
        if (!crcMatches(offset, length))
            return fail(PngError::BadCrc, "IDAT CRC mismatch");
        appendImageData(data);
    }
    return {};
}

// A single IDAT is read where it lies; split image data is gathered into one
// buffer (half the stream to start with, grown by a quarter beyond the need).
void cPngReader::appendImageData(std::span<const std::uint8_t> data)
{
    if (m_imageView.empty()) {
        m_imageView = data;
        return;
    }
    if (m_imageData.empty()) {
        m_imageData.reserve(std::max(m_sourceView.size() / 2 + 1, m_imageView.size() + data.size()));
        m_imageData.assign(m_imageView.begin(), m_imageView.end());
    }
    const std::size_t need = m_imageData.size() + data.size();
    if (need > m_imageData.capacity())
        m_imageData.reserve(need + m_sourceView.size() / 4);
    m_imageData.insert(m_imageData.end(), data.begin(), data.end());
    m_imageView = m_imageData;
}

// With zlib present, the stored CRC must match the CRC-32 of type and data;
// a stored CRC of 0 waives the check. With no zlib nothing is checked.
bool cPngReader::crcMatches(std::size_t offset, std::uint32_t length)
{
    if (!m_checkCrc)
        return true;
    const std::uint32_t stored = bigEndian32(&m_sourceView[offset + 8 + length]);
    if (stored == 0)
        return true;
    const std::uint32_t computed = m_zlib.crc32(m_sourceView.subspan(offset + 4, std::size_t{length} + 4));
    return computed != 0 && computed == stored;
}

// Grey and RGB keep the low bytes of the 16-bit key samples; a palette's
// alpha list is padded to 256 entries with opaque. A tRNS too short for its
// colour type is ignored.
void cPngReader::readTransparency(std::span<const std::uint8_t> data)
{
    m_colours.TransTable.assign(data.begin(), data.end());
    m_colours.TransKey = -1;
    switch (m_header.ColorType) {
    case PngColorType::Gray:
        if (data.size() >= 2)
            m_colours.TransKey = data[1];
        break;
    case PngColorType::Rgb:
        if (data.size() >= 6)
            m_colours.TransKey = (data[1] << 16) | (data[3] << 8) | data[5];
        break;
    case PngColorType::Palette:
        if (m_colours.TransTable.size() < 256)
            m_colours.TransTable.resize(256, 255);
        m_colours.TransKey = 0;
        break;
    default: break;
    }
}

// zlib first when present; its failure, or no zlib, hands the data to the
// own inflater. The output must fill exactly what the header announces.
Result<cPngReader::InflatedData> cPngReader::inflate()
{
    if (!m_haveHeader)
        return fail(PngError::BadHeader, "no IHDR");
    const std::uint64_t expected = m_header.expectedSize();
    // DEFLATE cannot expand a byte into more than 1032: a header announcing
    // more than that is refused before anything is allocated for it.
    if (expected > (std::uint64_t{m_imageView.size()} + 1) * 1032)
        return fail(PngError::ShortImageData, "image data shorter than the image");
    // Not zeroed: the data must fill it entirely or the read fails.
    InflatedData out{std::unique_ptr<std::uint8_t[]>(new (std::nothrow) std::uint8_t[expected]),
                     static_cast<std::size_t>(expected)};
    if (!out.bytes)
        return fail(PngError::OutOfMemory, "image data too large");
    const std::span<std::uint8_t> room(out.bytes.get(), out.size);
    long long produced = m_zlib.present() ? m_zlib.uncompress(room, m_imageView) : -1;
    if (produced < 0) {
        Result<std::size_t> own = InflateZlib(m_imageView, room);
        if (!own)
            return fail(PngError::Inflate, own.error().message.c_str());
        produced = static_cast<long long>(*own);
    }
    if (static_cast<std::uint64_t>(produced) != expected)
        return fail(PngError::ShortImageData, "image data shorter than the image");
    return out;
}

// Grey images up to 8 bits and palette images without PLTE get a palette:
// the grey ramp, or black with a white entry 1 for 1-bit palette images.
void cPngReader::preparePalette()
{
    const PngColorType colorType = m_header.ColorType;
    if ((colorType != PngColorType::Gray && colorType != PngColorType::Palette) || !m_colours.Palette.empty())
        return;
    m_colours.Palette.assign(256 * 3, 0);
    if (colorType == PngColorType::Palette) {
        if (m_header.BitDepth == 1)
            std::fill_n(m_colours.Palette.begin() + 3, 3, std::uint8_t{255});
        return;
    }
    if (m_header.BitDepth > 8)
        return;
    const unsigned top = (1u << m_header.BitDepth) - 1;
    for (unsigned i = 1; i <= top; ++i)
        std::fill_n(m_colours.Palette.begin() + 3 * i, 3, static_cast<std::uint8_t>(i * (255 / top)));
}

Result<void> cPngReader::convert(std::uint8_t* inflated, cBitmap32& host)
{
    const PngPixelConverter converter(m_header, m_colours);
    std::uint8_t* bits = host.BitsPointer();
    if (m_header.Interlace == 0) {
        Result<void> done = convertPass(inflated, kPassTable[kWholeImage], converter, bits);
        if (!done)
            return done;
    } else {
        // The passes follow one another in the data; each is unfiltered where it lies.
        std::size_t offset = 0;
        for (std::size_t p = 0; p < kWholeImage; ++p) {
            const PassGeometry& pass = kPassTable[p];
            const std::uint32_t columns = m_header.passColumns(pass);
            const std::uint32_t rows = m_header.passRows(pass);
            if (columns == 0 || rows == 0)
                continue;
            Result<void> done = convertPass(inflated + offset, pass, converter, bits);
            if (!done)
                return done;
            offset += std::size_t{rows} * (m_header.rowBytes(columns) + 1);
        }
    }
    host.SetAlpha(converter.hasAlpha());
    host.SetImageType(cBitmap32::kPng);
    return {};
}

// Unfilters the rows of one pass in place, each converted as soon as it is
// whole so that it is still in the cache.
Result<void> cPngReader::convertPass(std::uint8_t* data, const PassGeometry& pass,
                                     const PngPixelConverter& converter, std::uint8_t* bits)
{
    const std::uint32_t columns = m_header.passColumns(pass);
    const std::uint32_t rows = m_header.passRows(pass);
    const std::size_t rowBytes = m_header.rowBytes(columns);
    const unsigned unit = m_header.filterUnit();
    const std::uint8_t* above = nullptr;
    for (std::uint32_t r = 0; r < rows; ++r) {
        std::uint8_t* row = data + std::size_t{r} * (rowBytes + 1);
        if (!UnfilterRow(row[0], row + 1, above, rowBytes, unit) && m_header.Interlace != 0)
            return fail(PngError::BadFilter, "unknown filter type");
        if (!converter.convertRow(row + 1, columns, pass.firstRow + r * pass.rowStep, pass, bits))
            return fail(PngError::BadPaletteIndex, "palette index out of range");
        above = row + 1;
    }
    return {};
}

}  // namespace ambrelo::imaging
