/*
 * Finds a JPEG 2000 codestream's SIZ marker in the first 4 KiB, reads its image and tile grid, and
 * rejects a grid with more tiles than the file has room for at one minimal tile-part each.
 */
#include "core/convert/jpeg2000_header.h"

#include <algorithm>

namespace ambrelo::convert {

namespace {

constexpr std::size_t kScannedBytes = 4096;  // a JP2 file's boxes before the codestream
constexpr std::uint64_t kSmallestTilePart = 14;

std::uint32_t bigEndian32(const unsigned char* p) {
    return (std::uint32_t(p[0]) << 24) | (std::uint32_t(p[1]) << 16) | (std::uint32_t(p[2]) << 8) | p[3];
}

std::uint64_t tilesAcross(std::uint32_t end, std::uint32_t origin, std::uint32_t tile) {
    if (end <= origin) return 0;
    // Ceiling division in 64 bits, so adding tile - 1 cannot wrap: 1000 across from origin 0 in
    // 256-wide tiles gives (1000 + 255) / 256 = 4.
    return (std::uint64_t(end - origin) + tile - 1) / tile;
}

}  // namespace

std::uint64_t Jpeg2000Grid::tileCount() const {
    return tilesAcross(width, tileLeft, tileWidth) * tilesAcross(height, tileTop, tileHeight);
}

std::optional<Jpeg2000Grid> ReadJpeg2000Grid(const unsigned char* file, std::size_t size) {
    const std::size_t scan = std::min(size, kScannedBytes);
    // SOC (FF4F) then SIZ (FF51): Lsiz, Rsiz, Xsiz, Ysiz, XOsiz, YOsiz,
    // XTsiz, YTsiz, XTOsiz, YTOsiz.
    for (std::size_t at = 0; at + 40 <= scan; ++at) {
        // The bound at + 40 keeps every field read, the last ending at at + 39, inside the scanned
        // bytes; Xsiz sits at at + 8, after SOC, SIZ, Lsiz and Rsiz.
        if (file[at] != 0xFF || file[at + 1] != 0x4F || file[at + 2] != 0xFF || file[at + 3] != 0x51) continue;
        Jpeg2000Grid grid;
        grid.width = bigEndian32(file + at + 8);
        grid.height = bigEndian32(file + at + 12);
        grid.tileWidth = bigEndian32(file + at + 24);
        grid.tileHeight = bigEndian32(file + at + 28);
        grid.tileLeft = bigEndian32(file + at + 32);
        grid.tileTop = bigEndian32(file + at + 36);
        if (grid.tileWidth == 0 || grid.tileHeight == 0) return std::nullopt;
        return grid;
    }
    return std::nullopt;
}

bool Jpeg2000TilesFit(const Jpeg2000Grid& grid, std::size_t fileSize) {
    // A 1400-byte file may hold at most 100 tiles.
    return grid.tileCount() <= fileSize / kSmallestTilePart;
}

}  // namespace ambrelo::convert
