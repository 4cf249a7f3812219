#include "core/imaging/huffman.h"

namespace ambrelo::imaging {

namespace {

// DEFLATE sends Huffman codes most significant bit first inside an LSB-first
// bit stream, so table indices are the codes bit-reversed.
unsigned reverseBits(unsigned code, int length)
{
    unsigned out = 0;
    for (int i = 0; i < length; ++i) {
        out = (out << 1) | (code & 1u);
        code >>= 1;
    }
    return out;
}

}  // namespace

CodeShape BuildHuffman(Huffman& h, std::span<const std::uint8_t> lengths)
{
    h.count.fill(0);
    h.fast.fill(Huffman::Entry{0, 0});
    for (std::uint8_t len : lengths)
        ++h.count[len];

    // Codes left over at each length: negative means too many codes.
    int left = 1;
    for (int len = 1; len <= Huffman::kMaxBits; ++len) {
        left = left * 2 - h.count[len];
        if (left < 0)
            return CodeShape::OverSubscribed;
    }

    std::array<std::uint16_t, Huffman::kMaxBits + 2> offset{};
    for (int len = 1; len <= Huffman::kMaxBits; ++len)
        offset[len + 1] = static_cast<std::uint16_t>(offset[len] + h.count[len]);
    for (std::size_t sym = 0; sym < lengths.size(); ++sym) {
        if (lengths[sym] != 0)
            h.symbol[offset[lengths[sym]]++] = static_cast<std::uint16_t>(sym);
    }

    // Canonical codes in order of length, then symbol; fill the fast table.
    unsigned code = 0;
    std::size_t index = 0;
    for (int len = 1; len <= Huffman::kMaxBits; ++len) {
        for (unsigned i = 0; i < h.count[len]; ++i, ++code, ++index) {
            if (len > Huffman::kFastBits)
                continue;
            const Huffman::Entry entry{h.symbol[index], static_cast<std::uint8_t>(len)};
            for (unsigned slot = reverseBits(code, len); slot < h.fast.size(); slot += 1u << len)
                h.fast[slot] = entry;
        }
        code <<= 1;
    }
    return left > 0 ? CodeShape::Incomplete : CodeShape::Complete;
}

}  // namespace ambrelo::imaging
