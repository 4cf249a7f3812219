#pragma once

#include <cstddef>
#include <cstdint>

namespace ambrelo::imaging {

// Undoes the PNG filter of one row in place. `row` holds `rowBytes` bytes
// (without the filter byte); `above` is the previous row of the same pass,
// already unfiltered, or null for a pass's first row. Returns false for an
// unknown filter type, leaving the row as it was.
bool UnfilterRow(std::uint8_t filterType, std::uint8_t* row, const std::uint8_t* above,
                 std::size_t rowBytes, unsigned unit);

}  // namespace ambrelo::imaging
