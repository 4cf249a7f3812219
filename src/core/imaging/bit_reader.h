#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>

namespace ambrelo::imaging {

// Bits of the input, least significant first (RFC 1951, 3.1.1).
//
// The buffer is refilled a whole 64-bit word at a time while eight input
// bytes remain; bits above `m_count` may then already hold the next input
// bits, which later refills OR in again unchanged.
class BitReader {
public:
    explicit BitReader(std::span<const std::uint8_t> in) : m_in(in) {}

    void refill()
    {
        if (m_pos + 8 <= m_in.size()) {
            std::uint64_t word;
            std::memcpy(&word, m_in.data() + m_pos, 8);
            m_bits |= littleEndian(word) << m_count;
            m_pos += (63 - m_count) >> 3;
            m_count |= 56;
            return;
        }
        while (m_count <= 56 && m_pos < m_in.size()) {
            m_bits |= std::uint64_t{m_in[m_pos++]} << m_count;
            m_count += 8;
        }
    }

    // Takes `n` (at most 32) bits; false when the input has fewer left.
    bool take(unsigned n, unsigned& value)
    {
        if (m_count < n) {
            refill();
            if (m_count < n)
                return false;
        }
        value = static_cast<unsigned>(m_bits & ((std::uint64_t{1} << n) - 1));
        drop(n);
        return true;
    }

    std::uint64_t peek() const { return m_bits; }
    unsigned available() const { return m_count; }
    void drop(unsigned n)
    {
        m_bits >>= n;
        m_count -= n;
    }

    // Goes to the next byte boundary and hands back the whole bytes still
    // buffered, so that a stored block reads straight from the input.
    std::size_t alignToByte()
    {
        drop(m_count & 7u);
        m_pos -= m_count >> 3;
        m_bits = 0;
        m_count = 0;
        return m_pos;
    }
    void skipBytes(std::size_t n) { m_pos += n; }
    std::size_t bytesLeft() const { return m_in.size() - m_pos; }
    const std::uint8_t* cursor() const { return m_in.data() + m_pos; }

private:
    static std::uint64_t littleEndian(std::uint64_t word)
    {
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
        return __builtin_bswap64(word);
#else
        return word;
#endif
    }

    std::span<const std::uint8_t> m_in;
    std::size_t m_pos = 0;
    std::uint64_t m_bits = 0;
    unsigned m_count = 0;
};

}  // namespace ambrelo::imaging
