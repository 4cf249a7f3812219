// Estimating the quality a JPEG file was written with, from its luminance
// quantisation table, the way the IJG library scales its reference table.

#include <array>
#include <cstdint>
#include <fstream>
#include <vector>

#include "core/convert/image_engine.h"

namespace ambrelo::convert {

namespace {

// The IJG reference luminance table (quality 50). Only its sum matters here,
// so the order of the entries does not.
constexpr std::array<int, 64> kReferenceLuminance = {
    16, 11, 10, 16, 24,  40,  51,  61,  12, 12, 14, 19, 26,  58,  60,  55,
    14, 13, 16, 24, 40,  57,  69,  56,  14, 17, 22, 29, 51,  87,  80,  62,
    18, 22, 37, 56, 68,  109, 103, 77,  24, 35, 55, 64, 81,  104, 113, 92,
    49, 64, 78, 87, 103, 121, 120, 101, 72, 92, 95, 98, 112, 100, 103, 99};

int qualityFromTable(const std::array<int, 64>& table) {
    long long sum = 0;
    long long reference = 0;
    for (std::size_t i = 0; i < table.size(); ++i) {
        sum += table[i];
        reference += kReferenceLuminance[i];
    }
    const double scale = 100.0 * double(sum) / double(reference);
    const double quality = scale <= 100.0 ? (200.0 - scale) / 2.0 : 5000.0 / scale;
    const int rounded = static_cast<int>(quality + 0.5);
    return rounded < 1 ? 1 : (rounded > 100 ? 100 : rounded);
}

// The first table with id 0 in a DQT segment, or nothing.
bool readLuminanceTable(const unsigned char* p, std::size_t length, std::array<int, 64>& table) {
    std::size_t at = 0;
    while (at < length) {
        const int precision = p[at] >> 4;
        const int id = p[at] & 0x0F;
        const std::size_t entrySize = precision ? 2 : 1;
        if (precision > 1 || at + 1 + 64 * entrySize > length) return false;
        if (id == 0) {
            for (std::size_t i = 0; i < 64; ++i) {
                const unsigned char* e = p + at + 1 + i * entrySize;
                table[i] = precision ? (e[0] << 8 | e[1]) : e[0];
            }
            return true;
        }
        at += 1 + 64 * entrySize;
    }
    return false;
}

}  // namespace

int ImageEngine::JpegQuality(const std::string& path) {
    // The tables come before the image data, near the start of the file.
    std::ifstream in(path, std::ios::binary);
    std::vector<unsigned char> head(256 * 1024);
    in.read(reinterpret_cast<char*>(head.data()), static_cast<std::streamsize>(head.size()));
    return JpegQualityOf(head.data(), static_cast<std::size_t>(in.gcount()));
}

int ImageEngine::JpegQualityOf(const unsigned char* head, std::size_t size) {
    if (!head || size < 4 || head[0] != 0xFF || head[1] != 0xD8) return -1;

    std::size_t at = 2;
    while (at + 4 <= size) {
        if (head[at] != 0xFF) return -1;
        const unsigned char marker = head[at + 1];
        if (marker == 0xFF) {  // fill byte
            ++at;
            continue;
        }
        if (marker == 0xDA || marker == 0xD9) return -1;  // image data reached, no table
        const std::size_t length = std::size_t(head[at + 2]) << 8 | head[at + 3];
        if (length < 2 || at + 2 + length > size) return -1;
        std::array<int, 64> table{};
        if (marker == 0xDB && readLuminanceTable(&head[at + 4], length - 2, table)) {
            return qualityFromTable(table);
        }
        at += 2 + length;
    }
    return -1;
}

}  // namespace ambrelo::convert
