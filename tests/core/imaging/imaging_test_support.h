#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "core/imaging/zlib_probe.h"

namespace ambrelo::imaging::test {

std::filesystem::path dataDir();
std::vector<std::uint8_t> readFile(const std::filesystem::path& path);

// zlib candidate lists for the two roads of the reader.
std::span<const ZlibCandidate> noZlib();

// libpng's reading of a file: 8-bit RGBA (16-bit samples keep their high
// byte, tRNS becomes alpha, no gamma), and the raw 16-bit samples when the
// image has 16-bit depth (four per pixel, RGBA, grey repeated).
struct Reference {
    bool ok = false;
    std::uint32_t width = 0, height = 0;
    int colorType = 0, bitDepth = 0;
    std::vector<std::uint8_t> rgba;
    std::vector<std::uint16_t> rgba16;  // empty unless bitDepth is 16
    bool hasTrns = false;
    std::vector<std::uint8_t> trns;     // grey or RGB tRNS key, 16-bit big-endian samples
};
Reference decodeWithLibpng(const std::vector<std::uint8_t>& bytes);

// Builds a PNG file from its parts, with correct CRCs.
struct PngChunk {
    std::string type;
    std::vector<std::uint8_t> data;
};
std::vector<std::uint8_t> ihdr(std::uint32_t w, std::uint32_t h, int depth, int colorType, int interlace = 0);
std::vector<std::uint8_t> makePng(const std::vector<PngChunk>& chunks);
// A PNG written by libpng from top-down rows of samples as PNG stores them.
std::vector<std::uint8_t> writeWithLibpng(std::uint32_t w, std::uint32_t h, int depth, int colorType,
                                          bool interlaced, const std::vector<std::vector<std::uint8_t>>& rows);
// IDAT data for raw (filtered) rows.
std::vector<std::uint8_t> zlibCompress(const std::vector<std::uint8_t>& raw);

// The pixel at (x, y) of a top-down picture, read from a bottom-up bitmap: B, G, R, A.
struct Bgra {
    std::uint8_t b, g, r, a;
    bool operator==(const Bgra&) const = default;
};
Bgra pixelAt(const std::uint8_t* bits, int width, int height, int x, int y);

}  // namespace ambrelo::imaging::test
