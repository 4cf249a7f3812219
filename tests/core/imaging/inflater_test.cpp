// The own DEFLATE inflater: one hand-made vector for each kind of block and
// for each way a stream can fail.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <random>

#include "core/imaging/inflater.h"

namespace ambrelo::imaging::test {
namespace {

// Parses whitespace-separated hex byte tokens. Reading stops at the end or at the first token that
// is not hex, so an empty text gives an empty input, which the "empty" vector relies on.
std::vector<std::uint8_t> hex(const std::string& text)
{
    std::istringstream in(text);
    std::vector<std::uint8_t> out;
    unsigned byte = 0;
    while (in >> std::hex >> byte)
        out.push_back(static_cast<std::uint8_t>(byte));
    return out;
}

// One inflater case: the raw DEFLATE bytes, the size of the output buffer handed to InflateRaw,
// and either the expected text or the expected error code.
struct Vector {
    const char* name;
    const char* rawDeflate;  // hex, no zlib header
    // For success cases this equals the output length. The PastExpectedSize cases give less, such
    // as 4 for a 5-byte stored block or 11 for a 12-byte result, so that OutputFull is reached.
    std::size_t room;        // output buffer size
    int error;               // 0: success
    const char* output;      // expected output on success
};

constexpr int kOk = 0;
// Lets InflateError values sit in the same int field as kOk. The test reads 0 as success, so an
// error code of 0 would be taken for one.
constexpr int err(InflateError e)
{
    return static_cast<int>(e);
}

// Several failing vectors reuse the bytes of a passing one and change only one field. For example,
// storedPastExpectedSize keeps the stored block and lowers only room, so the error can come from
// nothing but that field.
const Vector kVectors[] = {
    {"stored", "01 05 00 fa ff 68 65 6c 6c 6f", 5, kOk, "hello"},
    {"storedEmptyThenFixed", "00 00 00 ff ff 4b 4c 4a 4e 84 21 00", 12, kOk, "abcabcabcabc"},
    {"fixedWithMatch", "4b 4c 4a 4e 84 21 00", 12, kOk, "abcabcabcabc"},
    {"dynamic",
     "25 8a c1 11 00 00 0c c1 66 45 f7 9f a1 d2 7a 90 cb 91 93 a8 69 59 47 03 56 9a 69 0f d2 2c e6 5f 46 2d", 60,
     kOk, "abcccaaaacaabacaaaadcaabccabaabcabadaaaabbadabaababacaabaaab"},
    {"dynamicWithLoneOneBitDistanceCode", "05 c0 81 08 00 00 00 00 20 d6 fd 25 9e", 2, kOk, "aa"},
    {"badStoredLength", "01 05 00 fa fe 68 65 6c 6c 6f", 5, err(InflateError::BadStoredLength), ""},
    {"badBlockType", "07", 5, err(InflateError::BadBlockType), ""},
    {"incompleteCodeLengthCode", "05 00 02 00", 5, err(InflateError::BadCodeLengthCode), ""},
    {"repeatWithNoPreviousLength", "05 00 02 24", 5, err(InflateError::RepeatWithoutLength), ""},
    {"tooManyLengthCodes", "f5 00 00", 5, err(InflateError::TooManyCodes), ""},
    {"tooManyDistanceCodes", "05 1e 00", 5, err(InflateError::TooManyCodes), ""},
    {"repeatPastTheAnnouncedLengths", "05 00 24 e9 ff 7f", 5, err(InflateError::TooManyLengths), ""},
    {"noEndOfBlockCode", "05 00 24 e9 ff 6d", 5, err(InflateError::NoEndOfBlock), ""},
    {"twoLiteralCodesOfEightBits", "05 20 36 49 f6 4f ad", 5, err(InflateError::BadLiteralLengthCode), ""},
    {"loneDistanceCodeOfTwoBits", "05 c0 81 09 00 00 00 c0 10 ff 5f 6d", 5,
     err(InflateError::BadDistanceCode), ""},
    {"threeDistanceCodesOfOneBit", "05 c2 81 09 00 00 00 c0 10 ff 5f 0d", 5,
     err(InflateError::BadDistanceCode), ""},
    {"distanceOutsideALoneCode", "0d c0 81 09 00 00 00 c0 10 ff 5f bd 71 00 00", 8,
     err(InflateError::BadSymbol), ""},
    {"distanceTooFarBack", "4b 04 42 00", 8, err(InflateError::DistanceTooFar), ""},
    {"distanceSymbol30", "4b 04 3e 00", 8, err(InflateError::BadSymbol), ""},
    {"lengthSymbol286", "1b 03", 8, err(InflateError::BadSymbol), ""},
    {"storedPastExpectedSize", "01 05 00 fa ff 68 65 6c 6c 6f", 4, err(InflateError::OutputFull), ""},
    {"matchPastExpectedSize", "4b 4c 4a 4e 84 21 00", 11, err(InflateError::OutputFull), ""},
    {"literalPastExpectedSize", "4b 4c 4a 4e 84 21 00", 2, err(InflateError::OutputFull), ""},
    {"storedInputEndsEarly", "01 05 00 fa ff 68 65", 5, err(InflateError::InputEnded), ""},
    {"fixedWithoutEndOfBlock", "4b 4c 02", 8, err(InflateError::InputEnded), ""},
    {"storedHeaderEnds", "01 05 00", 5, err(InflateError::InputEnded), ""},
    {"dynamicHeaderEnds", "05", 5, err(InflateError::InputEnded), ""},
    {"codeLengthCodeEnds", "05 00 04", 5, err(InflateError::InputEnded), ""},
    {"codeLengthsEnd", "05 00 24 e9 3f", 5, err(InflateError::InputEnded), ""},
    {"repeatCountEnds", "05 00 24 e9 ff", 5, err(InflateError::InputEnded), ""},
    {"lengthExtraBitsEnd", "fb f0 e1 c3 87 0f 1f 90", 8, err(InflateError::InputEnded), ""},
    {"distanceExtraBitsEnd", "fb 00 24", 8, err(InflateError::InputEnded), ""},
    {"inputEndsInsideACodeHole", "0d c0 81 09 00 00 00 c0 10 ff 5f bd 71", 8, err(InflateError::InputEnded), ""},
    {"empty", "", 8, err(InflateError::InputEnded), ""},
};

class InflaterVector : public ::testing::TestWithParam<Vector> {};

// On success only the first *r bytes are compared, so spare room cannot hide a short output. On
// failure the code must match, and the message is only printed.
TEST_P(InflaterVector, GivesItsOutputOrItsError)
{
    const Vector& v = GetParam();
    const std::vector<std::uint8_t> in = hex(v.rawDeflate);
    std::vector<std::uint8_t> out(v.room);
    const Result<std::size_t> r = InflateRaw(in, out);
    if (v.error == kOk) {
        ASSERT_TRUE(r.ok()) << r.error().message;
        EXPECT_EQ(std::string(out.begin(), out.begin() + static_cast<std::ptrdiff_t>(*r)), v.output);
    } else {
        ASSERT_FALSE(r.ok());
        EXPECT_EQ(r.error().code, v.error) << r.error().message;
    }
}

// The name generator turns each vector into its own named test case, so a failure reports the
// vector by name.
INSTANTIATE_TEST_SUITE_P(Vectors, InflaterVector, ::testing::ValuesIn(kVectors),
                         [](const auto& param) { return std::string(param.param.name); });

TEST(Inflater, SkipsTheZlibHeaderAndIgnoresTheTrailerUnchecked)
{
    // A header whose check bits are wrong, then a stored block, then a wrong Adler-32.
    const std::vector<std::uint8_t> in = hex("ff ff 01 05 00 fa ff 68 65 6c 6c 6f 00 00 00 00");
    std::vector<std::uint8_t> out(5);
    // The two header bytes and the four trailer bytes are handed in, but the expected "hello"
    // shows that InflateZlib checks neither of them.
    const Result<std::size_t> r = InflateZlib(in, out);
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(std::string(out.begin(), out.end()), "hello");
    // A lone header byte leaves no DEFLATE data at all, so this must fail rather than give an
    // empty result.
    EXPECT_FALSE(InflateZlib(hex("78"), out).ok());
}

// Streams zlib writes with every strategy, on data whose symbol counts are
// skewed enough to need codes longer than the fast table's.
TEST(Inflater, AgreesWithZlibOnItsOwnStreams)
{
    // A fixed seed keeps the data, and so every compressed stream, the same on every run.
    std::mt19937 random(7);
    std::vector<std::uint8_t> data(300000);
    for (std::size_t i = 0; i < data.size(); ++i) {
        const unsigned r = random();
        // After the first 300 bytes, about one byte in seven copies a byte from 1 to 300 places
        // back, which gives the compressor matches. The rest follow -log(u)*30 clipped at 255, so
        // small values are common and large ones rare, which forces long Huffman codes.
        data[i] = (r % 7 == 0 && i > 300) ? data[i - 1 - (r >> 8) % 300]
                                          : static_cast<std::uint8_t>(std::min(255.0, -std::log((r % 9999 + 1) / 10000.0) * 30));
    }
    // The strategies lead to different block kinds. Level 0 stores the data, Z_FIXED uses the
    // fixed codes, Z_HUFFMAN_ONLY makes no matches and Z_RLE makes only distance-1 matches.
    for (int strategy : {Z_DEFAULT_STRATEGY, Z_FILTERED, Z_HUFFMAN_ONLY, Z_RLE, Z_FIXED}) {
        for (int level : {0, 1, 6, 9}) {
            // compressBound gives enough room for one Z_FINISH call to end the stream, which the
            // ASSERT below requires.
            uLongf size = compressBound(static_cast<uLong>(data.size()));
            std::vector<std::uint8_t> packed(size);
            z_stream z{};
            // Window bits of 15 give a zlib-wrapped stream, which is why InflateZlib reads it
            // rather than InflateRaw. A memLevel of 9 is zlib's largest.
            deflateInit2(&z, level, Z_DEFLATED, 15, 9, strategy);
            z.next_in = data.data();
            z.avail_in = static_cast<uInt>(data.size());
            z.next_out = packed.data();
            z.avail_out = static_cast<uInt>(size);
            ASSERT_EQ(deflate(&z, Z_FINISH), Z_STREAM_END);
            // Trims the buffer to the bytes deflate actually wrote, so the inflater sees exactly
            // the stream and nothing after it.
            packed.resize(z.total_out);
            deflateEnd(&z);

            std::vector<std::uint8_t> out(data.size());
            const Result<std::size_t> r = InflateZlib(packed, out);
            ASSERT_TRUE(r.ok()) << "strategy " << strategy << " level " << level << ": " << r.error().message;
            // The buffer is exactly the data size, so besides matching content the returned count
            // must use all of it.
            EXPECT_EQ(*r, data.size());
            EXPECT_TRUE(out == data) << "strategy " << strategy << " level " << level;
        }
    }
}

}  // namespace
}  // namespace ambrelo::imaging::test
