#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "core/result.h"

namespace ambrelo::imaging {

// Why an inflation stopped. Each has its own test vector. The refusals of a
// dynamic block's code description are told apart as zlib's puff does.
enum class InflateError {
    InputEnded = 1,        // the stream needs more bytes than it has
    BadBlockType,          // block type 3
    BadStoredLength,       // LEN and NLEN of a stored block disagree
    TooManyCodes,          // more literal/length or distance codes than exist
    BadCodeLengthCode,     // the code-length code is not complete
    RepeatWithoutLength,   // a repeat of the previous length comes first
    TooManyLengths,        // a repeat runs past the announced number of lengths
    BadLiteralLengthCode,  // literal/length lengths that make no usable code
    BadDistanceCode,       // distance lengths that make no usable code
    NoEndOfBlock,          // the literal/length code has no end-of-block symbol
    BadSymbol,             // a code that the block's tables do not hold
    DistanceTooFar,        // a match reaching before the first output byte
    OutputFull,            // the stream holds more than the caller expects
};

// DEFLATE (RFC 1951) decoding into a buffer of fixed size.
//
// InflateZlib skips the two-byte zlib header without looking at it and
// ignores the Adler-32 trailer: the PNG reader uses it as the fallback when
// zlib is missing, and the chunk CRCs are what guard the data there.
// Both return the number of bytes written; a stream that would write past
// `out` fails with OutputFull. Thread-safe: no state outlives a call.
Result<std::size_t> InflateZlib(std::span<const std::uint8_t> in, std::span<std::uint8_t> out);
Result<std::size_t> InflateRaw(std::span<const std::uint8_t> in, std::span<std::uint8_t> out);

}  // namespace ambrelo::imaging
