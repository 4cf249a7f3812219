#include "core/imaging/png_pixels.h"

#include <cstring>

namespace ambrelo::imaging {

namespace {

inline std::uint32_t packBgra(unsigned r, unsigned g, unsigned b, unsigned a)
{
    const std::uint8_t bytes[4] = {static_cast<std::uint8_t>(b), static_cast<std::uint8_t>(g),
                                   static_cast<std::uint8_t>(r), static_cast<std::uint8_t>(a)};
    std::uint32_t pixel;
    std::memcpy(&pixel, bytes, 4);
    return pixel;
}

inline unsigned premultiply(unsigned c, unsigned a)
{
    return c * a / 255;
}

// The sample of `depth` bits (1, 2, 4 or 8) at index i, most significant first.
inline unsigned subByteSample(const std::uint8_t* row, std::uint32_t i, unsigned depth)
{
    const std::size_t bit = std::size_t{i} * depth;
    const unsigned shift = 8 - depth - static_cast<unsigned>(bit & 7u);
    return (row[bit >> 3] >> shift) & ((1u << depth) - 1);
}

}  // namespace

std::uint32_t PremultipliedPixel(unsigned r, unsigned g, unsigned b, unsigned a)
{
    if (a == 0)
        return 0;
    if (a == 255)
        return packBgra(r, g, b, a);
    return packBgra(premultiply(r, a), premultiply(g, a), premultiply(b, a), a);
}

PngPixelConverter::PngPixelConverter(const PngHeader& header, const PngColours& colours)
    : m_header(header), m_colours(colours)
{
    if ((header.ColorType == 0 && header.BitDepth <= 8) || header.ColorType == 3)
        buildTable();
}

// Grey up to 8 bits: the grey ramp, transparent where the sample equals
// TransKey. Palette: the PLTE colours with the tRNS alpha of the index.
void PngPixelConverter::buildTable()
{
    const std::vector<std::uint8_t>& palette = m_colours.Palette;
    const int key = m_colours.TransKey;
    if (m_header.ColorType == 0) {
        const unsigned levels = 1u << m_header.BitDepth;
        const unsigned step = 255 / (levels - 1);
        for (unsigned i = 0; i < levels; ++i)
            m_table[i] = PremultipliedPixel(i * step, i * step, i * step, static_cast<int>(i) == key ? 0 : 255);
        m_tableSize = levels;
        return;
    }
    const std::size_t entries = palette.size() / 3;
    m_tableSize = entries < 256 ? static_cast<unsigned>(entries) : 256;
    for (unsigned i = 0; i < m_tableSize; ++i) {
        const unsigned alpha = key != -1 ? m_colours.TransTable[i] : 255;
        m_table[i] = PremultipliedPixel(palette[3 * i], palette[3 * i + 1], palette[3 * i + 2], alpha);
    }
}

bool PngPixelConverter::hasAlpha() const
{
    if (m_header.ColorType == 4 || m_header.ColorType == 6)
        return true;
    return m_colours.TransKey != -1;
}

bool PngPixelConverter::convertRow(const std::uint8_t* row, std::uint32_t columns, std::uint32_t imageRow,
                                   const PassGeometry& pass, std::uint8_t* bits) const
{
    const std::size_t bitmapRow = m_header.HdrHeight - imageRow - 1;
    auto* out = reinterpret_cast<std::uint32_t*>(bits + bitmapRow * m_header.HdrWidth * 4) + pass.firstColumn;
    if (m_tableSize != 0 || m_header.ColorType == 3)
        return convertIndexed(row, columns, out, pass.columnStep);
    convertDirect(row, columns, out, pass.columnStep);
    return true;
}

bool PngPixelConverter::convertIndexed(const std::uint8_t* row, std::uint32_t columns, std::uint32_t* out,
                                       std::uint32_t step) const
{
    const unsigned depth = m_header.BitDepth;
    for (std::uint32_t i = 0; i < columns; ++i) {
        const unsigned index = depth == 8 ? row[i] : subByteSample(row, i, depth);
        if (index >= m_tableSize)
            return false;
        out[std::size_t{i} * step] = m_table[index];
    }
    return true;
}

// Grey 16, RGB, grey with alpha and RGBA: 16-bit samples keep their high byte.
void PngPixelConverter::convertDirect(const std::uint8_t* row, std::uint32_t columns, std::uint32_t* out,
                                      std::uint32_t step) const
{
    const std::vector<std::uint8_t>& trans = m_colours.TransTable;
    const bool keyed = m_colours.TransKey != -1;
    const unsigned key = static_cast<unsigned>(m_colours.TransKey);
    const unsigned wide = m_header.BitDepth == 16 ? 2 : 1;
    for (std::uint32_t i = 0; i < columns; ++i, out += step) {
        unsigned r, g, b, a = 255;
        switch (m_header.ColorType) {
        case 0:  // 16-bit grey
            r = g = b = row[0];
            if (keyed && r == trans[0])
                a = 0;
            row += 2;
            break;
        case 2:
            r = row[0];
            g = row[wide];
            b = row[2 * wide];
            if (keyed && (wide == 1 ? ((r << 16) | (g << 8) | b) == key
                                    : r == trans[0] && g == trans[2] && b == trans[4]))
                a = 0;
            row += 3 * wide;
            break;
        case 4:
            r = g = b = row[0];
            a = row[wide];
            row += 2 * wide;
            break;
        default:  // 6
            r = row[0];
            g = row[wide];
            b = row[2 * wide];
            a = row[3 * wide];
            row += 4 * wide;
            break;
        }
        *out = PremultipliedPixel(r, g, b, a);
    }
}

}  // namespace ambrelo::imaging
