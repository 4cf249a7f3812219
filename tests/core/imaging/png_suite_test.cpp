// Every file of the public PNG test suite, decoded by the reader on both of
// its roads (zlib, own inflater) and compared pixel for pixel with libpng.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "core/imaging/bitmap32.h"
#include "core/imaging/png_reader.h"
#include "imaging_test_support.h"

namespace ambrelo::imaging::test {
namespace {

// The suite's deliberately corrupt files are the ones named x*.
std::vector<std::string> suiteFiles(bool corrupt)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dataDir() / "pngsuite")) {
        const std::string stem = entry.path().stem().string();
        if (entry.path().extension() == ".png" && (stem[0] == 'x') == corrupt)
            names.push_back(stem);
    }
    std::sort(names.begin(), names.end());
    return names;
}

std::vector<std::uint8_t> suiteBytes(const std::string& name)
{
    return readFile(dataDir() / "pngsuite" / (name + ".png"));
}

// The premultiplied pixel the reader must store for libpng's RGBA pixel.
Bgra premultiplied(const std::uint8_t* rgba, std::uint8_t alpha)
{
    if (alpha == 0)
        return {0, 0, 0, 0};
    auto pm = [alpha](unsigned c) { return std::uint8_t(c * alpha / 255); };
    return {pm(rgba[2]), pm(rgba[1]), pm(rgba[0]), alpha};
}

// libpng makes a 16-bit tRNS colour transparent only when all 16 bits match;
// the reader compares the high bytes only (the low bytes were dropped with
// the rest of the precision). Returns the alpha that rule gives.
std::uint8_t highByteKeyAlpha(const Reference& ref, std::size_t pixel)
{
    const std::uint16_t* s = &ref.rgba16[pixel * 4];
    const bool grey = ref.colorType == 0;
    const bool match = grey ? (s[0] >> 8) == ref.trns[0]
                            : (s[0] >> 8) == ref.trns[0] && (s[1] >> 8) == ref.trns[2] && (s[2] >> 8) == ref.trns[4];
    return match ? 0 : 255;
}

class ValidPng : public ::testing::TestWithParam<std::string> {};
class CorruptPng : public ::testing::TestWithParam<std::string> {};

void expectSameAsLibpng(const std::string& name, std::span<const ZlibCandidate> zlib)
{
    const std::vector<std::uint8_t> bytes = suiteBytes(name);
    const Reference ref = decodeWithLibpng(bytes);
    ASSERT_TRUE(ref.ok) << "libpng cannot read " << name;

    cBitmap32 bitmap;
    cPngReader reader(zlib);
    ASSERT_TRUE(reader.LoadStream(bytes, bitmap, 0, bytes.size()));
    ASSERT_NE(bitmap.handle(), nullptr) << name << ": " << reader.failure().message;
    ASSERT_EQ(bitmap.Width(), static_cast<int>(ref.width));
    ASSERT_EQ(bitmap.Height(), static_cast<int>(ref.height));
    EXPECT_EQ(bitmap.ImageType(), cBitmap32::kPng);
    const bool keyed16 = ref.bitDepth == 16 && !ref.trns.empty();
    EXPECT_EQ(bitmap.Alpha(), ref.colorType == 4 || ref.colorType == 6 || ref.hasTrns) << name;

    int mismatches = 0;
    for (std::uint32_t y = 0; y < ref.height; ++y) {
        for (std::uint32_t x = 0; x < ref.width; ++x) {
            const std::size_t i = std::size_t{y} * ref.width + x;
            const std::uint8_t alpha = keyed16 ? highByteKeyAlpha(ref, i) : ref.rgba[i * 4 + 3];
            const Bgra want = premultiplied(&ref.rgba[i * 4], alpha);
            const Bgra got = pixelAt(bitmap.BitsPointer(), bitmap.Width(), bitmap.Height(), int(x), int(y));
            if (!(got == want) && ++mismatches <= 3) {
                ADD_FAILURE() << name << " (" << x << ", " << y << "): got " << int(got.r) << "," << int(got.g)
                              << "," << int(got.b) << "," << int(got.a) << " want " << int(want.r) << ","
                              << int(want.g) << "," << int(want.b) << "," << int(want.a);
            }
        }
    }
    EXPECT_EQ(mismatches, 0) << name;
}

TEST_P(ValidPng, DecodesLikeLibpngWithZlib)
{
    expectSameAsLibpng(GetParam(), PlatformZlibNames());
}

TEST_P(ValidPng, DecodesLikeLibpngWithOwnInflater)
{
    expectSameAsLibpng(GetParam(), noZlib());
}

TEST_P(CorruptPng, IsRefused)
{
    const std::vector<std::uint8_t> bytes = suiteBytes(GetParam());
    cBitmap32 bitmap;
    ASSERT_TRUE(bitmap.InitBlank(4, 4));
    EXPECT_FALSE(bitmap.LoadFromBytes(bytes));
    EXPECT_EQ(bitmap.handle(), nullptr);
    EXPECT_EQ(bitmap.Width(), 0);
    EXPECT_EQ(bitmap.Height(), 0);
}

auto fileName = [](const auto& param) { return param.param; };
INSTANTIATE_TEST_SUITE_P(Suite, ValidPng, ::testing::ValuesIn(suiteFiles(false)), fileName);
INSTANTIATE_TEST_SUITE_P(Suite, CorruptPng, ::testing::ValuesIn(suiteFiles(true)), fileName);

// The suite's files with a 16-bit tRNS key, where the reader's high-byte
// comparison could give other pixels than libpng's full comparison, and how
// many pixels differ: none, since no pixel there shares only the high bytes
// of the key (white). The rule itself is shown on a built file in
// png_reader_test.cpp.
TEST(PngSuiteRules, SixteenBitKeyFilesAgreeWithLibpngUnderTheHighByteRule)
{
    std::map<std::string, int> differing;
    for (const std::string& name : suiteFiles(false)) {
        const Reference ref = decodeWithLibpng(suiteBytes(name));
        if (ref.bitDepth != 16 || ref.trns.empty())
            continue;
        differing[name] = 0;
        for (std::size_t i = 0; i < std::size_t{ref.width} * ref.height; ++i) {
            if (highByteKeyAlpha(ref, i) != ref.rgba[i * 4 + 3])
                ++differing[name];
        }
    }
    const std::map<std::string, int> expected = {{"tbbn2c16", 0}, {"tbgn2c16", 0}, {"tbwn0g16", 0}};
    EXPECT_EQ(differing, expected);
}

TEST(PngSuiteCrc, BadIdatCrcIsRefusedWithZlibAndAcceptedWithout)
{
    const std::vector<std::uint8_t> bytes = suiteBytes("xcsn0g01");
    cBitmap32 withZlib, withoutZlib;
    cPngReader zlibReader;
    ASSERT_NE(zlibReader.ZlibKind(), 0) << "zlib must be found on this machine";
    EXPECT_TRUE(zlibReader.LoadStream(bytes, withZlib, 0, bytes.size()));
    EXPECT_EQ(withZlib.handle(), nullptr);
    EXPECT_EQ(zlibReader.failure().code, static_cast<int>(PngError::BadCrc));

    cPngReader ownReader(noZlib());
    EXPECT_EQ(ownReader.ZlibKind(), 0);
    EXPECT_TRUE(ownReader.LoadStream(bytes, withoutZlib, 0, bytes.size()));
    EXPECT_EQ(withoutZlib.Width(), 32);
    EXPECT_EQ(withoutZlib.Height(), 32);
}

}  // namespace
}  // namespace ambrelo::imaging::test
