/*
 * Reads the picture size declared in the headers of five formats, chosen by lower-case extension,
 * giving nothing when the extension is another or the header fails its checks.
 */
#include "core/convert/magick_header.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace ambrelo::convert {

namespace {

long long little16(const unsigned char* p) { return p[0] | p[1] << 8; }
long long little32(const unsigned char* p) {
    // Signed, because a BMP height is negative for a top-down picture.
    return static_cast<std::int32_t>(std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 |
                                     std::uint32_t(p[3]) << 24);
}
long long big32(const unsigned char* p) {
    return std::uint32_t(p[0]) << 24 | std::uint32_t(p[1]) << 16 | std::uint32_t(p[2]) << 8 | std::uint32_t(p[3]);
}

using Size = std::optional<std::pair<long long, long long>>;

Size bmpSize(const unsigned char* f, std::size_t size) {
    if (size < 26 || f[0] != 'B' || f[1] != 'M') return {};
    const long long header = little32(f + 14);
    // A 12-byte header holds 16-bit sizes; longer headers hold 32-bit ones, whose absolute value
    // always fits a long long.
    if (header == 12) return std::pair{little16(f + 18), little16(f + 20)};  // OS/2 1.x
    return std::pair{std::llabs(little32(f + 18)), std::llabs(little32(f + 22))};  // negative: top-down
}

// Targa has no signature: its colour map flag, image type and depth must
// make sense before its size is believed.
bool plausibleTga(const unsigned char* f, std::size_t size) {
    if (size < 18 || f[1] > 1) return false;
    // Any other colour map flag, type or depth is refused, so a random file named .tga is not
    // taken for a Targa.
    const unsigned type = f[2] & ~8U;  // 8: run-length encoded
    const unsigned depth = f[16];
    return type >= 1 && type <= 3 && (depth == 8 || depth == 15 || depth == 16 || depth == 24 || depth == 32);
}

}  // namespace

Size MagickDeclaredSize(std::string_view ext, const unsigned char* f, std::size_t size) {
    if (ext == "tga" && plausibleTga(f, size)) return std::pair{little16(f + 12), little16(f + 14)};
    if (ext == "bmp") return bmpSize(f, size);
    if (ext == "pcx" && size >= 12 && f[0] == 0x0A) {
        // The header stores inclusive bounds, so Xmin 0 and Xmax 639 give a width of 640.
        return std::pair{little16(f + 8) - little16(f + 4) + 1, little16(f + 10) - little16(f + 6) + 1};
    }
    if (ext == "ras" && size >= 12 && big32(f) == 0x59A66A95) return std::pair{big32(f + 4), big32(f + 8)};
    // Photoshop stores height before width, hence the swapped offsets.
    if (ext == "psd" && size >= 22 && std::memcmp(f, "8BPS", 4) == 0) return std::pair{big32(f + 18), big32(f + 14)};
    return {};
}

}  // namespace ambrelo::convert
