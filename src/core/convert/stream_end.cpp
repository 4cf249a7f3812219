// Walks a file's structure to its end marker without decoding anything.

#include "core/convert/stream_end.h"

#include <cstring>

namespace ambrelo::convert {

namespace {

// JPEG: markers, and after a start-of-scan the entropy-coded data, where an
// 0xFF byte is followed by 0x00 (a stuffed byte) or a restart marker;
// anything else is the next marker.
constexpr unsigned char kSoi = 0xD8;
constexpr unsigned char kEoi = 0xD9;
constexpr unsigned char kSos = 0xDA;

bool isRestart(unsigned char marker) { return marker >= 0xD0 && marker <= 0xD7; }

// Markers that stand alone, with no length after them.
bool standsAlone(unsigned char marker) { return isRestart(marker) || marker == 0x01 || marker == kSoi; }

// The position of the marker that ends the entropy-coded data starting at
// `at`, or `size` when the data runs to the end.
std::size_t endOfScanData(const unsigned char* data, std::size_t size, std::size_t at) {
    for (; at + 1 < size; ++at) {
        if (data[at] != 0xFF) continue;
        const unsigned char next = data[at + 1];
        if (next != 0x00 && next != 0xFF && !isRestart(next)) return at;
    }
    return size;
}

bool jpegEndsEarly(const unsigned char* data, std::size_t size) {
    std::size_t at = 2;
    for (;;) {
        while (at + 1 < size && data[at] == 0xFF && data[at + 1] == 0xFF) ++at;  // fill bytes
        if (at + 2 > size) return true;
        if (data[at] != 0xFF) return false;  // not a marker: damaged, not cut short
        const unsigned char marker = data[at + 1];
        if (marker == kEoi) return false;
        if (standsAlone(marker)) {
            at += 2;
            continue;
        }
        if (at + 4 > size) return true;
        const std::size_t length = std::size_t(data[at + 2]) << 8 | data[at + 3];
        if (length < 2) return false;
        if (at + 2 + length > size) return true;
        at += 2 + length;
        if (marker == kSos) at = endOfScanData(data, size, at);
    }
}

// PNG: the signature, then chunks (length, type, data, CRC) up to IEND.
constexpr unsigned char kPngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

bool pngEndsEarly(const unsigned char* data, std::size_t size) {
    std::size_t at = sizeof kPngSignature;
    for (;;) {
        if (at + 8 > size) return true;
        const std::size_t length = std::size_t(data[at]) << 24 | std::size_t(data[at + 1]) << 16 |
                                   std::size_t(data[at + 2]) << 8 | data[at + 3];
        if (std::memcmp(data + at + 4, "IEND", 4) == 0) return false;
        if (length > size - at - 8 || size - at - 8 - length < 4) return true;
        at += 8 + length + 4;
    }
}

// GIF: header and screen descriptor, then extensions (0x21) and images
// (0x2C), each ending in a chain of sub-blocks, up to the trailer (0x3B).
bool gifEndsEarly(const unsigned char* data, std::size_t size) {
    auto colourTable = [](unsigned char flags) -> std::size_t {
        return flags & 0x80 ? 3u << ((flags & 7) + 1) : 0;
    };
    // Skips a chain of sub-blocks; false when the data ends inside it.
    auto skipSubBlocks = [&](std::size_t& at) {
        while (at < size && data[at] != 0) at += 1 + data[at];
        if (at >= size) return false;
        ++at;
        return true;
    };
    if (size < 13) return true;
    std::size_t at = 13 + colourTable(data[10]);
    for (;;) {
        if (at >= size) return true;
        const unsigned char block = data[at];
        if (block == 0x3B) return false;
        if (block == 0x21) {
            at += 2;
        } else if (block == 0x2C) {
            if (at + 10 > size) return true;
            at += 10 + colourTable(data[at + 9]) + 1;  // descriptor, table, LZW code size
        } else {
            return false;  // damaged, not cut short
        }
        if (!skipSubBlocks(at)) return true;
    }
}

}  // namespace

bool StreamEndsEarly(const unsigned char* data, std::size_t size) {
    if (!data) return false;
    if (size >= 2 && data[0] == 0xFF && data[1] == kSoi) return jpegEndsEarly(data, size);
    if (size >= sizeof kPngSignature && std::memcmp(data, kPngSignature, sizeof kPngSignature) == 0) {
        return pngEndsEarly(data, size);
    }
    if (size >= 6 && (std::memcmp(data, "GIF87a", 6) == 0 || std::memcmp(data, "GIF89a", 6) == 0)) {
        return gifEndsEarly(data, size);
    }
    return false;
}

}  // namespace ambrelo::convert
