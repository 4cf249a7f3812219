// Walks a JPEG stream's markers to its end-of-image marker. Inside the
// entropy-coded data after a start-of-scan, an 0xFF byte is followed by 0x00
// (a stuffed byte) or a restart marker; anything else is the next marker.

#include "core/convert/jpeg_completeness.h"

namespace ambrelo::convert {

namespace {

constexpr unsigned char kSoi = 0xD8;
constexpr unsigned char kEoi = 0xD9;
constexpr unsigned char kSos = 0xDA;

bool isRestart(unsigned char marker) { return marker >= 0xD0 && marker <= 0xD7; }

// Markers that stand alone, with no length after them.
bool standsAlone(unsigned char marker) { return isRestart(marker) || marker == 0x01 || marker == kSoi; }

// The position of the marker that ends the entropy-coded data starting at
// `at` (its 0xFF byte), or `size` when the data runs to the end.
std::size_t endOfScanData(const unsigned char* data, std::size_t size, std::size_t at) {
    for (; at + 1 < size; ++at) {
        if (data[at] != 0xFF) continue;
        const unsigned char next = data[at + 1];
        if (next != 0x00 && next != 0xFF && !isRestart(next)) return at;
    }
    return size;
}

}  // namespace

bool JpegEndsEarly(const unsigned char* data, std::size_t size) {
    if (!data || size < 2 || data[0] != 0xFF || data[1] != kSoi) return false;
    std::size_t at = 2;
    for (;;) {
        while (at < size && data[at] == 0xFF && at + 1 < size && data[at + 1] == 0xFF) ++at;  // fill bytes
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

}  // namespace ambrelo::convert
