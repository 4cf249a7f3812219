#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

namespace ambrelo::convert {

// The image and tile grid of a JPEG 2000 codestream, from its SIZ marker
// (a raw .j2k codestream, or one inside a JP2 file's first 4 KiB).
struct Jpeg2000Grid {
    std::uint32_t width = 0;   // Xsiz: the right edge on the reference grid
    std::uint32_t height = 0;  // Ysiz
    std::uint32_t tileWidth = 0;
    std::uint32_t tileHeight = 0;
    std::uint32_t tileLeft = 0;  // XTOsiz
    std::uint32_t tileTop = 0;   // YTOsiz

    std::uint64_t tileCount() const;
};

// Nothing when no whole SIZ marker is found or its tile size is zero.
std::optional<Jpeg2000Grid> ReadJpeg2000Grid(const unsigned char* file, std::size_t size);

// Every tile of a codestream has at least one tile-part (an SOT marker
// segment and an SOD marker, 14 bytes), so a file too short for its tiles
// is damaged: OpenJPEG would still walk each missing tile, a second or more
// per thousand, before giving up on a few hundred bytes.
bool Jpeg2000TilesFit(const Jpeg2000Grid& grid, std::size_t fileSize);

}  // namespace ambrelo::convert
