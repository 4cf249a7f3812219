/*
 * Reverses the five PNG row filters in place, with the byte distance between neighbouring pixels
 * fixed at compile time. UnfilterRow picks a template instantiation from `unit`, and unfilter
 * dispatches on the filter byte to sub, up, average or paethRow. Each of these adds a predictor to
 * the stored byte, modulo 256. A null row above counts as all zeros, so Up leaves the row
 * unchanged, Average halves only the left neighbour, and Paeth becomes Sub.
 */
#include "core/imaging/png_unfilter.h"

#include <cstdlib>

namespace ambrelo::imaging {

namespace {

// Picks whichever of left, above or upper-left lies nearest to left + above - upperLeft, with ties
// going to left and then to above. Example: left 10, above 20 and upperLeft 15 give p = 15 and
// distances 5, 5 and 0, so upperLeft wins.
inline std::uint8_t paeth(int left, int above, int upperLeft)
{
    const int p = left + above - upperLeft;
    const int pa = std::abs(p - left);
    const int pb = std::abs(p - above);
    const int pc = std::abs(p - upperLeft);
    if (pa <= pb && pa <= pc)
        return static_cast<std::uint8_t>(left);
    return static_cast<std::uint8_t>(pb <= pc ? above : upperLeft);
}

template <unsigned unit>
void sub(std::uint8_t* row, std::size_t n)
{
    // The first `unit` bytes have no left neighbour, which counts as zero, so they stay as stored.
    for (std::size_t i = unit; i < n; ++i)
        row[i] = static_cast<std::uint8_t>(row[i] + row[i - unit]);
}

void up(std::uint8_t* row, const std::uint8_t* above, std::size_t n)
{
    for (std::size_t i = 0; i < n; ++i)
        row[i] = static_cast<std::uint8_t>(row[i] + above[i]);
}

template <unsigned unit>
void average(std::uint8_t* row, const std::uint8_t* above, std::size_t n)
{
    // Clamps the first loop so that a row shorter than one pixel is not overrun.
    const std::size_t head = unit < n ? unit : n;
    if (above == nullptr) {
        for (std::size_t i = unit; i < n; ++i)
            row[i] = static_cast<std::uint8_t>(row[i] + (row[i - unit] >> 1));
        return;
    }
    for (std::size_t i = 0; i < head; ++i)
        row[i] = static_cast<std::uint8_t>(row[i] + (above[i] >> 1));
    // Runs left to right, so row[i - unit] is already reconstructed. The sum is taken in int, so
    // 200 + 100 halves to 150 without wrapping.
    for (std::size_t i = unit; i < n; ++i)
        row[i] = static_cast<std::uint8_t>(row[i] + ((row[i - unit] + above[i]) >> 1));
}

template <unsigned unit>
void paethRow(std::uint8_t* row, const std::uint8_t* above, std::size_t n)
{
    // With no row above, the predictor is always "left": a Sub filter.
    if (above == nullptr) {
        sub<unit>(row, n);
        return;
    }
    const std::size_t head = unit < n ? unit : n;
    for (std::size_t i = 0; i < head; ++i)
        row[i] = static_cast<std::uint8_t>(row[i] + above[i]);
    for (std::size_t i = unit; i < n; ++i)
        row[i] = static_cast<std::uint8_t>(row[i] + paeth(row[i - unit], above[i], above[i - unit]));
}

// The filters with the pixel size known when compiling, so that each pixel's
// bytes stay in registers.
template <unsigned unit>
bool unfilter(std::uint8_t filterType, std::uint8_t* row, const std::uint8_t* above, std::size_t rowBytes)
{
    switch (filterType) {
    case 0: return true;
    case 1: sub<unit>(row, rowBytes); return true;
    case 2:
        if (above != nullptr)
            up(row, above, rowBytes);
        return true;
    case 3: average<unit>(row, above, rowBytes); return true;
    case 4: paethRow<unit>(row, above, rowBytes); return true;
    default: return false;
    }
}

}  // namespace

bool UnfilterRow(std::uint8_t filterType, std::uint8_t* row, const std::uint8_t* above,
                 std::size_t rowBytes, unsigned unit)
{
    switch (unit) {
    case 1: return unfilter<1>(filterType, row, above, rowBytes);
    case 2: return unfilter<2>(filterType, row, above, rowBytes);
    case 3: return unfilter<3>(filterType, row, above, rowBytes);
    case 4: return unfilter<4>(filterType, row, above, rowBytes);
    case 6: return unfilter<6>(filterType, row, above, rowBytes);
    // Any unit not listed is handled with an 8-byte distance.
    default: return unfilter<8>(filterType, row, above, rowBytes);
    }
}

}  // namespace ambrelo::imaging
