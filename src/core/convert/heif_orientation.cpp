#include "core/convert/heif_orientation.h"

#include <cstdint>
#include <cstring>
#include <string_view>

namespace ambrelo::convert {

namespace {

// One ISO base media box: [start, end) is its content, after its header.
struct Box {
    std::string_view type;
    std::size_t start = 0;
    std::size_t end = 0;
};

std::uint32_t bigEndian32(const unsigned char* p) {
    return (std::uint32_t(p[0]) << 24) | (std::uint32_t(p[1]) << 16) | (std::uint32_t(p[2]) << 8) | p[3];
}

// The child of [start, end) of type `type`; its content is empty when there
// is none or a size field is out of bounds.
Box findBox(const unsigned char* file, std::size_t start, std::size_t end, std::string_view type) {
    std::size_t at = start;
    while (end - at >= 8) {
        std::uint64_t size = bigEndian32(file + at);
        std::size_t header = 8;
        if (size == 1) {
            if (end - at < 16) break;
            size = (std::uint64_t(bigEndian32(file + at + 8)) << 32) | bigEndian32(file + at + 12);
            header = 16;
        } else if (size == 0) {
            size = end - at;  // the box runs to the end of its parent
        }
        if (size < header || size > end - at) break;
        const std::string_view found(reinterpret_cast<const char*>(file + at + 4), 4);
        if (found == type) return {found, at + header, at + std::size_t(size)};
        at += std::size_t(size);
    }
    return {};
}

}  // namespace

bool HeifHasTransformBoxes(const unsigned char* file, std::size_t size) {
    const Box meta = findBox(file, 0, size, "meta");
    if (meta.end - meta.start < 4) return false;
    // meta is a full box: a version and flags come before its children.
    const Box iprp = findBox(file, meta.start + 4, meta.end, "iprp");
    const Box ipco = findBox(file, iprp.start, iprp.end, "ipco");
    if (ipco.end == 0) return false;
    return findBox(file, ipco.start, ipco.end, "irot").end != 0 ||
           findBox(file, ipco.start, ipco.end, "imir").end != 0;
}

int ExifOrientation(const unsigned char* exif, std::size_t size) {
    if (size >= 6 && std::memcmp(exif, "Exif\0\0", 6) == 0) {
        exif += 6;
        size -= 6;
    }
    if (size < 8) return 0;
    const bool little = std::memcmp(exif, "II*\0", 4) == 0;
    if (!little && std::memcmp(exif, "MM\0*", 4) != 0) return 0;
    auto read16 = [&](std::size_t at) {
        return little ? unsigned(exif[at]) | unsigned(exif[at + 1]) << 8
                      : unsigned(exif[at]) << 8 | unsigned(exif[at + 1]);
    };
    auto read32 = [&](std::size_t at) {
        return std::size_t(little ? read16(at) | std::uint32_t(read16(at + 2)) << 16
                                  : std::uint32_t(read16(at)) << 16 | read16(at + 2));
    };
    const std::size_t ifd = read32(4);
    if (ifd + 2 > size) return 0;
    const std::size_t entries = read16(ifd);
    for (std::size_t i = 0; i < entries; ++i) {
        const std::size_t entry = ifd + 2 + 12 * i;
        if (entry + 12 > size) return 0;
        if (read16(entry) != 0x0112) continue;
        const unsigned type = read16(entry + 2);  // SHORT, value in the entry itself
        const unsigned value = read16(entry + 8);
        return type == 3 && value >= 1 && value <= 8 ? int(value) : 0;
    }
    return 0;
}

}  // namespace ambrelo::convert
