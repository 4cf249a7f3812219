#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/imaging/png_header.h"

namespace ambrelo::imaging {

// Colour and transparency of an image, as the chunks gave them.
struct PngColours {
    std::vector<std::uint8_t> Palette;     // PLTE: red, green, blue per entry
    std::vector<std::uint8_t> TransTable;  // tRNS as stored (palette: padded to 256 with 255)
    int TransKey = -1;                     // -1: no transparency information
};

// Turns unfiltered PNG rows into premultiplied BGRA pixels of a bottom-up
// bitmap. Indexed and low-depth grey samples go through a 256-entry table
// of finished pixels built once per image.
class PngPixelConverter {
public:
    PngPixelConverter(const PngHeader& header, const PngColours& colours);

    // Converts `columns` pixels of one unfiltered row into bitmap pixels
    // firstColumn, firstColumn + columnStep, ... of image row `imageRow`.
    // False when a palette index lies beyond the palette.
    bool convertRow(const std::uint8_t* row, std::uint32_t columns, std::uint32_t imageRow,
                    const PassGeometry& pass, std::uint8_t* bits) const;

    // Whether the picture may hold alpha other than 255.
    bool hasAlpha() const;

private:
    void buildTable();
    bool convertIndexed(const std::uint8_t* row, std::uint32_t columns, std::uint32_t* out,
                        std::uint32_t step) const;
    void convertDirect(const std::uint8_t* row, std::uint32_t columns, std::uint32_t* out,
                       std::uint32_t step) const;

    const PngHeader& m_header;
    const PngColours& m_colours;
    std::array<std::uint32_t, 256> m_table{};
    unsigned m_tableSize = 0;  // entries of m_table that are valid indices
};

// Premultiplied BGRA pixel as a native 32-bit value (blue in the lowest byte
// in memory on a little-endian machine).
std::uint32_t PremultipliedPixel(unsigned r, unsigned g, unsigned b, unsigned a);

}  // namespace ambrelo::imaging
