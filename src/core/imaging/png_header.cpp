/*
 * Checks the 13-byte IHDR payload and derives from it the byte sizes that PNG decoding needs.
 * ParsePngHeader reads the big-endian width and height and the four one-byte fields, and it
 * refuses at the first failed check with that check's PngHeaderError code. The size methods assume
 * a header that ParsePngHeader has accepted. bitsPerPixel feeds filterUnit and rowBytes, and
 * expectedSize combines rowBytes with the pass counts from kPassTable to give the length of the
 * inflated stream.
 */
#include "core/imaging/png_header.h"

namespace ambrelo::imaging {

namespace {

std::uint32_t bigEndian32(const std::uint8_t* p)
{
    return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) | p[3];
}

// Values outside the enum match no case and fall through to false, so the cast made before the
// check lets no unknown type through.
bool knownColorType(std::uint8_t value)
{
    switch (static_cast<PngColorType>(value)) {
    case PngColorType::Gray:
    case PngColorType::Rgb:
    case PngColorType::Palette:
    case PngColorType::GrayAlpha:
    case PngColorType::RgbAlpha: return true;
    }
    return false;
}

bool allowedDepth(PngColorType colorType, std::uint8_t depth)
{
    switch (colorType) {
    case PngColorType::Gray: return depth == 1 || depth == 2 || depth == 4 || depth == 8 || depth == 16;
    case PngColorType::Palette: return depth == 1 || depth == 2 || depth == 4 || depth == 8;
    case PngColorType::Rgb:
    case PngColorType::GrayAlpha:
    case PngColorType::RgbAlpha: return depth == 8 || depth == 16;
    }
    return false;
}

Error refuse(PngHeaderError why, const char* message)
{
    return makeError(static_cast<int>(why), message);
}

bool knownDepth(std::uint8_t depth)
{
    return depth == 1 || depth == 2 || depth == 4 || depth == 8 || depth == 16;
}

// Counts the indices first, first + step, and so on, that lie below size. Example: width 5 in pass
// 1 (first column 4, step 8) gives 0 + 1 = 1 column, while width 4 gives 0.
std::uint32_t countAlong(std::uint32_t size, std::uint32_t first, std::uint32_t step)
{
    return size / step + (size % step > first ? 1u : 0u);
}

}  // namespace

unsigned PngHeader::bitsPerPixel() const
{
    switch (ColorType) {
    case PngColorType::RgbAlpha: return 4u * BitDepth;
    case PngColorType::GrayAlpha: return 2u * BitDepth;
    case PngColorType::Rgb: return 3u * BitDepth;
    case PngColorType::Gray:
    case PngColorType::Palette: return BitDepth;
    }
    return BitDepth;
}

unsigned PngHeader::filterUnit() const
{
    // Depths below 8 give 0 here, so the unit is raised to 1, and a 2-bit grey image filters
    // against the previous byte. RGBA at 16 bits gives 64 / 8 = 8.
    const unsigned unit = bitsPerPixel() / 8;
    return unit == 0 ? 1 : unit;
}

std::size_t PngHeader::rowBytes(std::uint32_t columns) const
{
    // Rounds a partial byte up: 10 one-bit pixels take (10 + 7) / 8 = 2 bytes.
    return (std::size_t{bitsPerPixel()} * columns + 7) / 8;
}

std::uint32_t PngHeader::passColumns(const PassGeometry& pass) const
{
    return countAlong(HdrWidth, pass.firstColumn, pass.columnStep);
}

std::uint32_t PngHeader::passRows(const PassGeometry& pass) const
{
    return countAlong(HdrHeight, pass.firstRow, pass.rowStep);
}

std::uint64_t PngHeader::expectedSize() const
{
    // Example: a row of 3 RGB pixels at 8 bits holds 9 bytes plus its filter byte, so 10 per row.
    if (Interlace == 0)
        return std::uint64_t{HdrHeight} * (rowBytes(HdrWidth) + 1);
    std::uint64_t total = 0;
    for (std::size_t p = 0; p < kWholeImage; ++p) {
        const std::uint32_t columns = passColumns(kPassTable[p]);
        // A pass with no columns has no rows in the stream, not even filter bytes, so it adds
        // nothing.
        if (columns != 0)
            total += std::uint64_t{passRows(kPassTable[p])} * (rowBytes(columns) + 1);
    }
    return total;
}

Result<PngHeader> ParsePngHeader(std::span<const std::uint8_t> data)
{
    if (data.size() < 13)
        return refuse(PngHeaderError::TooShort, "IHDR too short");
    PngHeader h;
    h.HdrWidth = bigEndian32(&data[0]);
    h.HdrHeight = bigEndian32(&data[4]);
    h.BitDepth = data[8];
    // Interlace is stored here but checked after the other fields, which keeps the checks in the
    // order of PngHeaderError.
    h.Interlace = data[12];
    if (h.HdrWidth == 0 || h.HdrWidth > 0x7fffffffu)
        return refuse(PngHeaderError::BadWidth, "bad image width");
    if (h.HdrHeight == 0 || h.HdrHeight > 0x7fffffffu)
        return refuse(PngHeaderError::BadHeight, "bad image height");
    // The depth is checked on its own before the colour type, so a bad depth is reported as
    // BadBitDepth even when the colour type is unknown too.
    if (!knownDepth(h.BitDepth))
        return refuse(PngHeaderError::BadBitDepth, "bad bit depth");
    if (!knownColorType(data[9]))
        return refuse(PngHeaderError::BadColorType, "bad colour type");
    h.ColorType = static_cast<PngColorType>(data[9]);
    if (!allowedDepth(h.ColorType, h.BitDepth))
        return refuse(PngHeaderError::DepthNotAllowed, "bit depth not allowed for this colour type");
    if (data[10] != 0)
        return refuse(PngHeaderError::BadCompressionMethod, "unknown compression method");
    if (data[11] != 0)
        return refuse(PngHeaderError::BadFilterMethod, "unknown filter method");
    if (h.Interlace > 1)
        return refuse(PngHeaderError::BadInterlaceMethod, "unknown interlace method");
    // The product is formed in 64 bits, where two values below 2^31 cannot wrap.
    if (std::uint64_t{h.HdrWidth} * h.HdrHeight > kMaxPixels)
        return refuse(PngHeaderError::TooLarge, "image too large");
    return h;
}

}  // namespace ambrelo::imaging
