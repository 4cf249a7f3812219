#include "core/imaging/png_header.h"

namespace ambrelo::imaging {

namespace {

std::uint32_t bigEndian32(const std::uint8_t* p)
{
    return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) | p[3];
}

bool allowedDepth(std::uint8_t colorType, std::uint8_t depth)
{
    switch (colorType) {
    case 0: return depth == 1 || depth == 2 || depth == 4 || depth == 8 || depth == 16;
    case 3: return depth == 1 || depth == 2 || depth == 4 || depth == 8;
    case 2:
    case 4:
    case 6: return depth == 8 || depth == 16;
    default: return false;
    }
}

bool knownDepth(std::uint8_t depth)
{
    return depth == 1 || depth == 2 || depth == 4 || depth == 8 || depth == 16;
}

std::uint32_t countAlong(std::uint32_t size, std::uint32_t first, std::uint32_t step)
{
    return size / step + (size % step > first ? 1u : 0u);
}

}  // namespace

unsigned PngHeader::bitsPerPixel() const
{
    switch (ColorType) {
    case 6: return 4u * BitDepth;
    case 4: return 2u * BitDepth;
    case 2: return 3u * BitDepth;
    default: return BitDepth;
    }
}

unsigned PngHeader::filterUnit() const
{
    const unsigned unit = bitsPerPixel() / 8;
    return unit == 0 ? 1 : unit;
}

std::size_t PngHeader::rowBytes(std::uint32_t columns) const
{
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
    if (Interlace == 0)
        return std::uint64_t{HdrHeight} * (rowBytes(HdrWidth) + 1);
    std::uint64_t total = 0;
    for (std::size_t p = 0; p < kWholeImage; ++p) {
        const std::uint32_t columns = passColumns(kPassTable[p]);
        if (columns != 0)
            total += std::uint64_t{passRows(kPassTable[p])} * (rowBytes(columns) + 1);
    }
    return total;
}

Result<PngHeader> ParsePngHeader(std::span<const std::uint8_t> data)
{
    if (data.size() < 13)
        return makeError(1, "IHDR too short");
    PngHeader h;
    h.HdrWidth = bigEndian32(&data[0]);
    h.HdrHeight = bigEndian32(&data[4]);
    h.BitDepth = data[8];
    h.ColorType = data[9];
    h.Interlace = data[12];
    if (h.HdrWidth == 0 || h.HdrHeight == 0 || h.HdrWidth > 0x7fffffffu || h.HdrHeight > 0x7fffffffu)
        return makeError(2, "bad image size");
    if (!knownDepth(h.BitDepth))
        return makeError(3, "bad bit depth");
    if (h.ColorType > 6 || h.ColorType == 1 || h.ColorType == 5)
        return makeError(4, "bad colour type");
    if (!allowedDepth(h.ColorType, h.BitDepth))
        return makeError(5, "bit depth not allowed for this colour type");
    if (data[10] != 0 || data[11] != 0)
        return makeError(6, "unknown compression or filter method");
    if (h.Interlace > 1)
        return makeError(7, "unknown interlace method");
    if (std::uint64_t{h.HdrWidth} * h.HdrHeight > kMaxPixels)
        return makeError(8, "image too large");
    return h;
}

}  // namespace ambrelo::imaging
