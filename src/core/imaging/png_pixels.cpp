#include "core/imaging/png_pixels.h"

#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

// c * a / 255 rounded down; the multiply-shift is exact for every pair of
// 8-bit values and lets the compiler vectorise whole rows.
inline unsigned premultiply(unsigned c, unsigned a)
{
    return (c * a * 0x8081u) >> 23;
}

// The sample of `depth` bits (1, 2, 4 or 8) at index i, most significant first.
inline unsigned subByteSample(const std::uint8_t* row, std::uint32_t i, unsigned depth)
{
    const std::size_t bit = std::size_t{i} * depth;
    const unsigned shift = 8 - depth - static_cast<unsigned>(bit & 7u);
    return (row[bit >> 3] >> shift) & ((1u << depth) - 1);
}

#if defined(__SSE2__)
// Four RGBA pixels at a time into premultiplied BGRA, with the same exact
// rounding down as premultiply(): x / 255 == (x + 1 + (x >> 8)) >> 8 for
// every product of two bytes. Returns the number of pixels done.
std::size_t premultiplyRgba8Simd(const std::uint8_t* src, std::uint8_t* dst, std::uint32_t columns)
{
    const __m128i zero = _mm_setzero_si128();
    const __m128i one = _mm_set1_epi16(1);
    const __m128i alphaMask = _mm_set_epi16(-1, 0, 0, 0, -1, 0, 0, 0);
    std::size_t i = 0;
    for (; i + 4 <= columns; i += 4) {
        const __m128i px = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i * 4));
        __m128i halves[2] = {_mm_unpacklo_epi8(px, zero), _mm_unpackhi_epi8(px, zero)};
        for (__m128i& h : halves) {
            // Alpha into every lane of its pixel, colours swapped to B, G, R.
            const __m128i alpha = _mm_shufflehi_epi16(_mm_shufflelo_epi16(h, 0xFF), 0xFF);
            const __m128i bgra = _mm_shufflehi_epi16(_mm_shufflelo_epi16(h, 0xC6), 0xC6);
            __m128i x = _mm_mullo_epi16(bgra, alpha);
            x = _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(x, one), _mm_srli_epi16(x, 8)), 8);
            h = _mm_or_si128(_mm_andnot_si128(alphaMask, x), _mm_and_si128(alphaMask, alpha));
        }
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i * 4), _mm_packus_epi16(halves[0], halves[1]));
    }
    return i;
}
#else
std::size_t premultiplyRgba8Simd(const std::uint8_t*, std::uint8_t*, std::uint32_t)
{
    return 0;
}
#endif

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
    if ((header.ColorType == PngColorType::Gray && header.BitDepth <= 8) || header.ColorType == PngColorType::Palette)
        buildTable();
}

// Grey up to 8 bits: the grey ramp, transparent where the sample equals
// TransKey. Palette: the PLTE colours with the tRNS alpha of the index.
void PngPixelConverter::buildTable()
{
    const std::vector<std::uint8_t>& palette = m_colours.Palette;
    const int key = m_colours.TransKey;
    if (m_header.ColorType == PngColorType::Gray) {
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
        // A tRNS read before a later IHDR changed the colour type may be short.
        const unsigned alpha = key != -1 && i < m_colours.TransTable.size() ? m_colours.TransTable[i] : 255;
        m_table[i] = PremultipliedPixel(palette[3 * i], palette[3 * i + 1], palette[3 * i + 2], alpha);
    }
}

bool PngPixelConverter::hasAlpha() const
{
    if (m_header.ColorType == PngColorType::GrayAlpha || m_header.ColorType == PngColorType::RgbAlpha)
        return true;
    return m_colours.TransKey != -1;
}

bool PngPixelConverter::convertRow(const std::uint8_t* row, std::uint32_t columns, std::uint32_t imageRow,
                                   const PassGeometry& pass, std::uint8_t* bits) const
{
    const std::size_t bitmapRow = m_header.HdrHeight - imageRow - 1;
    auto* out = reinterpret_cast<std::uint32_t*>(bits + bitmapRow * m_header.HdrWidth * 4) + pass.firstColumn;
    if (m_tableSize != 0 || m_header.ColorType == PngColorType::Palette)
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
    if (m_header.ColorType == PngColorType::RgbAlpha && m_header.BitDepth == 8 && step == 1) {
        // The skins' format, on its own loop. The plain product needs no
        // special case: alpha 0 gives all zero bytes, alpha 255 the colour.
        auto* dst = reinterpret_cast<std::uint8_t*>(out);
        const std::size_t done = premultiplyRgba8Simd(row, dst, columns);
        for (std::size_t i = done * 4; i < std::size_t{columns} * 4; i += 4) {
            const unsigned a = row[i + 3];
            dst[i] = static_cast<std::uint8_t>(premultiply(row[i + 2], a));
            dst[i + 1] = static_cast<std::uint8_t>(premultiply(row[i + 1], a));
            dst[i + 2] = static_cast<std::uint8_t>(premultiply(row[i], a));
            dst[i + 3] = static_cast<std::uint8_t>(a);
        }
        return;
    }
    const std::vector<std::uint8_t>& trans = m_colours.TransTable;
    // The key bytes must be there for this colour type: a tRNS read before a
    // later IHDR changed the colour type may hold fewer.
    const std::size_t keyBytes = m_header.ColorType == PngColorType::Gray ? 1 : 6;
    const bool keyed = m_colours.TransKey != -1 && trans.size() >= keyBytes;
    const unsigned key = static_cast<unsigned>(m_colours.TransKey);
    const unsigned wide = m_header.BitDepth == 16 ? 2 : 1;
    for (std::uint32_t i = 0; i < columns; ++i, out += step) {
        unsigned r, g, b, a = 255;
        switch (m_header.ColorType) {
        case PngColorType::Gray:  // 16-bit grey
            r = g = b = row[0];
            if (keyed && r == trans[0])
                a = 0;
            row += 2;
            break;
        case PngColorType::Rgb:
            r = row[0];
            g = row[wide];
            b = row[2 * wide];
            if (keyed && (wide == 1 ? ((r << 16) | (g << 8) | b) == key
                                    : r == trans[0] && g == trans[2] && b == trans[4]))
                a = 0;
            row += 3 * wide;
            break;
        case PngColorType::GrayAlpha:
            r = g = b = row[0];
            a = row[wide];
            row += 2 * wide;
            break;
        default:  // RgbAlpha; palette rows never come here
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
