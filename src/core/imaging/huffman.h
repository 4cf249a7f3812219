#pragma once

#include <array>
#include <cstdint>
#include <span>

namespace ambrelo::imaging {

// A canonical Huffman code of DEFLATE (RFC 1951, 3.2.2), ready to decode.
//
// Codes of up to kFastBits bits are found with one look-up in `fast`, indexed
// by the next kFastBits input bits (least significant first, as DEFLATE packs
// them). Longer codes, and the holes of an incomplete code, leave a zero
// entry there and are decoded bit by bit from `count` and `symbol`.
struct Huffman {
    static constexpr int kMaxBits = 15;
    static constexpr int kFastBits = 10;
    static constexpr int kMaxSymbols = 288;

    struct Entry {
        std::uint16_t symbol;
        std::uint8_t length;  // 0: not decodable from the fast table
    };

    std::array<std::uint16_t, kMaxBits + 1> count{};  // codes of each length
    std::array<std::uint16_t, kMaxSymbols> symbol{};  // symbols in code order
    std::array<Entry, 1u << kFastBits> fast{};
};

// How complete a set of code lengths is.
enum class CodeShape { Complete, Incomplete, OverSubscribed };

// Builds `h` from one length (0..15, 0 = unused) per symbol.
CodeShape BuildHuffman(Huffman& h, std::span<const std::uint8_t> lengths);

}  // namespace ambrelo::imaging
