/*
 * Decodes DEFLATE streams into a buffer whose size the caller fixes. An Inflater reads block
 * headers from a BitReader and hands each block to one of three paths: stored copying, the shared
 * fixed codes, or dynamic codes that it first rebuilds into its own m_dynamic tables. Both coded
 * paths end in codes(), which turns literal/length and distance symbols into output bytes. Every
 * check fails with an Error whose code is an InflateError, and the first failure ends the whole
 * call. The write position m_pos is the only output state, and it is also the byte count returned.
 */
#include "core/imaging/inflater.h"

#include <algorithm>
#include <cstring>

#include "core/imaging/bit_reader.h"
#include "core/imaging/huffman.h"

namespace ambrelo::imaging {

namespace {

// Wraps makeError so that each refusal carries its InflateError value as the numeric code.
Error fail(InflateError why, const char* message)
{
    return makeError(static_cast<int>(why), message);
}

// Base values and extra bits of the length symbols 257..285 and the distance
// symbols 0..29 (RFC 1951, 3.2.5). Symbol 285 is length 258 with no extra bits.
constexpr std::uint16_t kLengthBase[29] = {3,  4,  5,  6,  7,  8,  9,  10,  11,  13,
                                           15, 17, 19, 23, 27, 31, 35, 43,  51,  59,
                                           67, 83, 99, 115, 131, 163, 195, 227, 258};
constexpr std::uint8_t kLengthExtra[29] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                           2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
constexpr std::uint16_t kDistBase[30] = {1,    2,    3,    4,    5,    7,     9,     13,
                                         17,   25,   33,   49,   65,   97,    129,   193,
                                         257,  385,  513,  769,  1025, 1537,  2049,  3073,
                                         4097, 6145, 8193, 12289, 16385, 24577};
constexpr std::uint8_t kDistExtra[30] = {0, 0, 0, 0, 1, 1, 2, 2,  3,  3,  4,  4,  5,  5,  6,
                                         6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};

// A dynamic header can announce up to 288 literal/length codes and 32 distance codes; dynamic()
// refuses any count above these two limits.
constexpr int kMaxLitLen = 286;  // symbols 286 and 287 never occur
constexpr int kMaxDist = 30;

// One block's pair of codes.
struct BlockCodes {
    Huffman litLen;
    Huffman dist;
};

// Built on first use and then shared by every call; C++ initialises a function-local static only
// once, even with concurrent callers. The lengths are the fixed ones: 144 codes of 8 bits, 112 of
// 9, 24 of 7 and 8 of 8. Together they fill the code space exactly, as the 32 five-bit distance
// codes do, so both builds are complete.
const BlockCodes& fixedCodes()
{
    static const BlockCodes codes = [] {
        BlockCodes c;
        std::uint8_t lengths[288];
        std::fill(lengths, lengths + 144, std::uint8_t{8});
        std::fill(lengths + 144, lengths + 256, std::uint8_t{9});
        std::fill(lengths + 256, lengths + 280, std::uint8_t{7});
        std::fill(lengths + 280, lengths + 288, std::uint8_t{8});
        BuildHuffman(c.litLen, lengths);
        // Distance symbols 30 and 31 are part of the fixed code but invalid.
        std::fill(lengths, lengths + 32, std::uint8_t{5});
        BuildHuffman(c.dist, std::span(lengths, 32));
        return c;
    }();
    return codes;
}

class Inflater {
public:
    Inflater(std::span<const std::uint8_t> in, std::span<std::uint8_t> out) : m_bits(in), m_out(out) {}

    // Reads BFINAL (1 bit) and then BTYPE (2 bits) for each block, and stops after the block whose
    // BFINAL bit is set. Any input after that block is ignored. The value returned is m_pos, the
    // number of bytes written.
    Result<std::size_t> run()
    {
        unsigned last = 0;
        do {
            unsigned type = 0;
            if (!m_bits.take(1, last) || !m_bits.take(2, type))
                return fail(InflateError::InputEnded, "compressed data ends early");
            Result<void> block = type == 0   ? stored()
                                 : type == 1 ? codes(fixedCodes())
                                 : type == 2 ? dynamic()
                                             : Result<void>(fail(InflateError::BadBlockType,
                                                                 "invalid block type"));
            if (!block)
                return block.error();
        } while (!last);
        return m_pos;
    }

private:
    // Stored block: LEN, its ones' complement NLEN, then LEN raw bytes.
    Result<void> stored()
    {
        // Stored data starts on a byte boundary, so the bits left in the current byte are dropped
        // before LEN is read.
        m_bits.alignToByte();
        if (m_bits.bytesLeft() < 4)
            return fail(InflateError::InputEnded, "compressed data ends early");
        const std::uint8_t* p = m_bits.cursor();
        const unsigned len = p[0] | (p[1] << 8);
        const unsigned nlen = p[2] | (p[3] << 8);
        m_bits.skipBytes(4);
        // Example: LEN 0x0005 needs NLEN 0xFFFA. The mask keeps only 16 bits of the complemented
        // unsigned value.
        if (len != (~nlen & 0xffffu))
            return fail(InflateError::BadStoredLength, "stored block length does not match its complement");
        if (m_bits.bytesLeft() < len)
            return fail(InflateError::InputEnded, "compressed data ends early");
        // m_pos never exceeds m_out.size(), so this subtraction cannot wrap. Comparing the room
        // that is left, rather than forming m_pos + len, needs no sum at all.
        if (m_out.size() - m_pos < len)
            return fail(InflateError::OutputFull, "more data than the image needs");
        std::memcpy(m_out.data() + m_pos, m_bits.cursor(), len);
        m_bits.skipBytes(len);
        m_pos += len;
        return {};
    }

    // Dynamic block: the code-length code, then the literal/length and
    // distance code lengths run-length coded with it (RFC 1951, 3.2.7).
    Result<void> dynamic()
    {
        static constexpr std::uint8_t kOrder[19] = {16, 17, 18, 0, 8,  7, 9,  6, 10, 5,
                                                    11, 4,  12, 3, 13, 2, 14, 1, 15};
        // HLIT, HDIST and HCLEN arrive as 5, 5 and 4 bits. Adding their bases gives 257..288
        // literal/length codes, 1..32 distance codes and 4..19 code-length codes.
        unsigned nlen = 0, ndist = 0, ncode = 0;
        if (!m_bits.take(5, nlen) || !m_bits.take(5, ndist) || !m_bits.take(4, ncode))
            return fail(InflateError::InputEnded, "compressed data ends early");
        nlen += 257;
        ndist += 1;
        ncode += 4;
        if (nlen > kMaxLitLen || ndist > kMaxDist)
            return fail(InflateError::TooManyCodes, "too many length or distance codes");

        // Zero-filled so that code-length symbols beyond ncode keep length 0. The same buffer then
        // receives the nlen + ndist lengths, with the distance lengths directly after the
        // literal/length ones.
        std::uint8_t lengths[kMaxLitLen + kMaxDist] = {};
        for (unsigned i = 0; i < ncode; ++i) {
            unsigned len = 0;
            if (!m_bits.take(3, len))
                return fail(InflateError::InputEnded, "compressed data ends early");
            lengths[kOrder[i]] = static_cast<std::uint8_t>(len);
        }
        // The code-length code lives in m_dynamic.litLen only until readLengths returns. The
        // literal/length build below overwrites it, so that build must come after the reading.
        Huffman& lencode = m_dynamic.litLen;  // reused for the code-length code
        // Only a complete code-length code is accepted; the one-code exception that usable()
        // grants does not apply here.
        if (BuildHuffman(lencode, std::span(lengths, 19)) != CodeShape::Complete)
            return fail(InflateError::BadCodeLengthCode, "incomplete code-length code");

        Result<void> read = readLengths(lencode, lengths, nlen + ndist);
        if (!read)
            return read;
        // Symbol 256 is what ends every block, so a code without it could never finish one.
        if (lengths[256] == 0)
            return fail(InflateError::NoEndOfBlock, "no end-of-block code");
        // Each build reads its own slice of lengths: [0, nlen) for literals and lengths, and
        // [nlen, nlen + ndist) for distances.
        if (!usable(BuildHuffman(m_dynamic.litLen, std::span(lengths, nlen)), lengths, nlen))
            return fail(InflateError::BadLiteralLengthCode, "incomplete or over-subscribed literal/length code");
        if (!usable(BuildHuffman(m_dynamic.dist, std::span(lengths + nlen, ndist)), lengths + nlen, ndist))
            return fail(InflateError::BadDistanceCode, "incomplete or over-subscribed distance code");
        return codes(m_dynamic);
    }

    // Fills lengths[0..total) from the code-length alphabet. Symbols 0..15 are a length
    // themselves, 16 repeats the previous length 3..6 times, 17 writes 3..10 zeros and 18 writes
    // 11..138 zeros. A repeat may run on from the literal/length part into the distance part,
    // since both form one sequence. Example: symbol 18 with extra bits 0x7F writes 11 + 127 = 138
    // zeros.
    Result<void> readLengths(const Huffman& lencode, std::uint8_t* lengths, unsigned total)
    {
        unsigned index = 0;
        while (index < total) {
            int symbol = decode(lencode);
            if (symbol < 0)
                return symbolError(symbol);
            if (symbol < 16) {
                lengths[index++] = static_cast<std::uint8_t>(symbol);
                continue;
            }
            unsigned repeat = 0;
            std::uint8_t value = 0;
            bool ok = true;
            if (symbol == 16) {
                if (index == 0)
                    return fail(InflateError::RepeatWithoutLength, "repeat with no previous length");
                value = lengths[index - 1];
                ok = m_bits.take(2, repeat);
                repeat += 3;
            } else if (symbol == 17) {
                ok = m_bits.take(3, repeat);
                repeat += 3;
            } else {
                ok = m_bits.take(7, repeat);
                repeat += 11;
            }
            if (!ok)
                return fail(InflateError::InputEnded, "compressed data ends early");
            // Refused before the fill, so a repeat can never write past total entries.
            if (index + repeat > total)
                return fail(InflateError::TooManyLengths, "too many code lengths");
            std::fill(lengths + index, lengths + index + repeat, value);
            index += repeat;
        }
        return {};
    }

    // An incomplete code is allowed only when it is a single code of one bit
    // (RFC 1951 allows it for a lone distance code; zlib accepts it too).
    static bool usable(CodeShape shape, const std::uint8_t* lengths, unsigned n)
    {
        if (shape == CodeShape::Complete)
            return true;
        if (shape == CodeShape::OverSubscribed)
            return false;
        // With every length 0 or 1 and at most one 1, the code is either empty or a single one-bit
        // code. The unused bit pattern then decodes to kNoCode and fails as BadSymbol if it ever
        // appears. An all-zero distance code also passes, which suits blocks holding only
        // literals.
        unsigned used = 0;
        for (unsigned i = 0; i < n; ++i) {
            if (lengths[i] > 1)
                return false;
            used += lengths[i];
        }
        return used <= 1;
    }

    // Both are negative, so neither can be mistaken for a symbol, which is at most 287.
    static constexpr int kEnded = -1;
    static constexpr int kNoCode = -2;

    Result<void> symbolError(int symbol)
    {
        return symbol == kEnded ? fail(InflateError::InputEnded, "compressed data ends early")
                                : fail(InflateError::BadSymbol, "invalid code");
    }

    // Next symbol of `h`, kEnded when the input runs out, kNoCode for a
    // bit pattern that is no code of an incomplete set.
    int decode(const Huffman& h)
    {
        // Refilling when fewer than kMaxBits bits are buffered aims to give one peek enough bits
        // for the longest code. The length checks below still handle an input that has fewer bits
        // left.
        if (m_bits.available() < Huffman::kMaxBits)
            m_bits.refill();
        // The low kFastBits bits index the table directly, because BuildHuffman stored each short
        // code bit-reversed in every slot that begins with it.
        const Huffman::Entry e = h.fast[m_bits.peek() & ((1u << Huffman::kFastBits) - 1)];
        if (e.length != 0) {
            // A short code matched partly from bits past the real end of the input counts as
            // running out, not as a symbol.
            if (e.length > m_bits.available())
                return kEnded;
            m_bits.drop(e.length);
            return e.symbol;
        }
        return decodeSlow(h);
    }

    // Canonical decoding one bit at a time (as zlib's puff does).
    int decodeSlow(const Huffman& h)
    {
        // Takes the peeked bits one at a time and builds the code most significant bit first.
        // first is the smallest code of the current length and index is the position of that
        // code's symbol in h.symbol, so code < first + count means the code has this length.
        // Example: with one 1-bit code and two 2-bit codes, the bits 1 then 0 give code 2 at
        // length 2, where first is 2, so the result is symbol[1].
        std::uint64_t bits = m_bits.peek();
        int code = 0, first = 0, index = 0;
        for (unsigned len = 1; len <= Huffman::kMaxBits; ++len) {
            if (len > m_bits.available())
                return kEnded;
            code |= static_cast<int>(bits & 1u);
            bits >>= 1;
            const int count = h.count[len];
            if (code - count < first) {
                // Bits are dropped only once a code is found, so a kEnded return leaves the reader
                // where it was.
                m_bits.drop(len);
                return h.symbol[static_cast<std::size_t>(index + (code - first))];
            }
            index += count;
            first += count;
            first <<= 1;
            code <<= 1;
        }
        // Reached when 15 bits match no code, which can happen only with an incomplete code.
        return kNoCode;
    }

    // Literals, matches and the end of block, with the block's codes.
    Result<void> codes(const BlockCodes& c)
    {
        for (;;) {
            const int symbol = decode(c.litLen);
            if (symbol < 0)
                return symbolError(symbol);
            // Literals go straight to the output, 256 ends the block, and 257..287 start a match.
            if (symbol < 256) {
                if (m_pos == m_out.size())
                    return fail(InflateError::OutputFull, "more data than the image needs");
                m_out[m_pos++] = static_cast<std::uint8_t>(symbol);
                continue;
            }
            if (symbol == 256)
                return {};
            Result<void> copied = match(c, symbol - 257);
            if (!copied)
                return copied;
        }
    }

    Result<void> match(const BlockCodes& c, int lengthIndex)
    {
        // Indices 29 and 30 come from symbols 286 and 287, which the fixed code can produce.
        if (lengthIndex >= 29)
            return fail(InflateError::BadSymbol, "invalid length code");
        unsigned extra = 0;
        if (!m_bits.take(kLengthExtra[lengthIndex], extra))
            return fail(InflateError::InputEnded, "compressed data ends early");
        // Example: symbol 265 is index 8, base 11 with one extra bit, so the length is 11 or 12.
        const std::size_t length = kLengthBase[lengthIndex] + extra;

        const int distIndex = decode(c.dist);
        if (distIndex < 0)
            return symbolError(distIndex);
        // Distance symbols 30 and 31 exist only in the fixed code and are refused here.
        if (distIndex >= kMaxDist)
            return fail(InflateError::BadSymbol, "invalid distance code");
        if (!m_bits.take(kDistExtra[distIndex], extra))
            return fail(InflateError::InputEnded, "compressed data ends early");
        // Example: distance symbol 4 has base 5 and one extra bit, so the distance is 5 or 6.
        const std::size_t distance = kDistBase[distIndex] + extra;

        // A match may reach back into earlier blocks of the same call, but not before the first
        // output byte; the output buffer itself is the whole history.
        if (distance > m_pos)
            return fail(InflateError::DistanceTooFar, "distance too far back");
        if (m_out.size() - m_pos < length)
            return fail(InflateError::OutputFull, "more data than the image needs");
        copyMatch(distance, length);
        return {};
    }

    // A match may overlap the bytes it produces. When distance >= length the source lies wholly
    // before dst, so memcpy is enough, and distance 1 repeats a single byte. Otherwise the forward
    // byte loop must read bytes it has just written: distance 2 and length 5 after "ab" give
    // "ababa".
    void copyMatch(std::size_t distance, std::size_t length)
    {
        std::uint8_t* dst = m_out.data() + m_pos;
        const std::uint8_t* src = dst - distance;
        // m_pos can move first because dst and src are already taken and match() has checked that
        // length fits.
        m_pos += length;
        if (distance >= length) {
            std::memcpy(dst, src, length);
        } else if (distance == 1) {
            std::memset(dst, *src, length);
        } else {
            for (std::size_t i = 0; i < length; ++i)
                dst[i] = src[i];
        }
    }

    BitReader m_bits;
    std::span<std::uint8_t> m_out;
    std::size_t m_pos = 0;
    // Rebuilt by each dynamic block and kept in the object rather than on the stack of dynamic().
    BlockCodes m_dynamic;
};

}  // namespace

Result<std::size_t> InflateRaw(std::span<const std::uint8_t> in, std::span<std::uint8_t> out)
{
    return Inflater(in, out).run();
}

Result<std::size_t> InflateZlib(std::span<const std::uint8_t> in, std::span<std::uint8_t> out)
{
    // Fewer than two bytes cannot hold the header, so the call fails as InputEnded. The header
    // values themselves are never checked.
    if (in.size() < 2)
        return fail(InflateError::InputEnded, "compressed data ends early");
    return InflateRaw(in.subspan(2), out);
}

}  // namespace ambrelo::imaging
