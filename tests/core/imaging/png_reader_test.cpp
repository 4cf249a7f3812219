// cPngReader on small hand-built files: transparency rules, palettes,
// interlacing, chunk rules and the header's limits.
#include <gtest/gtest.h>

#include "core/imaging/bitmap32.h"
#include "core/imaging/png_header.h"
#include "core/imaging/png_reader.h"
#include "imaging_test_support.h"

namespace ambrelo::imaging::test {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Result of one decode. isPng is LoadStream's answer, which stays true for a recognized file that
// later fails. ok() tells whether the bitmap got pixel memory. failure carries the reader's error
// for messages and code checks.
struct Decoded {
    bool isPng = false;
    Error failure;
    std::unique_ptr<cBitmap32> bitmap = std::make_unique<cBitmap32>();
    // x and y are top-down picture coordinates; pixelAt maps them onto the bottom-up rows of the
    // bitmap.
    Bgra at(int x, int y) const { return pixelAt(bitmap->BitsPointer(), bitmap->Width(), bitmap->Height(), x, y); }
    bool ok() const { return bitmap->handle() != nullptr; }
};

// Defaults to the platform zlib names. Passing noZlib() sends the reader down its own-inflater
// road instead.
Decoded decode(const Bytes& png, std::span<const ZlibCandidate> zlib = PlatformZlibNames())
{
    Decoded d;
    cPngReader reader(zlib);
    // The whole buffer is offered, from offset 0 over its full size.
    d.isPng = reader.LoadStream(png, *d.bitmap, 0, png.size());
    d.failure = reader.failure();
    return d;
}

// A PNG of raw rows (each with its filter byte) compressed as one IDAT.
Bytes simplePng(const Bytes& header, const Bytes& rows, const std::vector<PngChunk>& before = {})
{
    // Order is IHDR, then any extra chunks, then one IDAT and IEND, so callers choose only what
    // comes before the data.
    std::vector<PngChunk> chunks{{"IHDR", header}};
    chunks.insert(chunks.end(), before.begin(), before.end());
    chunks.push_back({"IDAT", zlibCompress(rows)});
    chunks.push_back({"IEND", {}});
    return makePng(chunks);
}

TEST(PngReader, SkinPixelsArePremultipliedBgraBottomUp)
{
    const Decoded d = decode(readFile(dataDir() / "imaging" / "skin_500x700.png"));
    ASSERT_TRUE(d.ok()) << d.failure.message;
    EXPECT_EQ(d.bitmap->Width(), 500);
    EXPECT_EQ(d.bitmap->Height(), 700);
    EXPECT_TRUE(d.bitmap->Alpha());
    EXPECT_EQ(d.bitmap->ImageType(), cBitmap32::kPng);
    EXPECT_EQ(d.at(0, 0), (Bgra{0, 0, 128, 128}));        // red 255 at alpha 128
    EXPECT_EQ(d.at(300, 0), (Bgra{0, 0, 0, 0}));          // coloured but fully transparent
    EXPECT_EQ(d.at(10, 699), (Bgra{200, 90, 10, 255}));   // opaque: stored as is
    // The top row of the picture is the last row in memory.
    const std::uint8_t* last = d.bitmap->BitsPointer() + std::size_t(699) * d.bitmap->scanWidth();
    // Index 2 of a BGRA pixel is red. The top row's first pixel, red 255 at alpha 128,
    // premultiplies to 255*128/255 = 128 and sits in the last row in memory.
    EXPECT_EQ(last[2], 128);
}

TEST(PngReader, GreyTransparencyKeyAndAlphaFlag)
{
    // The row starts with its filter byte, 0 for none, followed by the three samples.
    const Bytes rows = {0, 0, 7, 255};  // three grey pixels: 0, 7, 255
    // A grey tRNS key of value 0 makes only the first pixel transparent and turns on the bitmap's
    // alpha flag. Value 7 stays opaque.
    const Decoded keyed = decode(simplePng(ihdr(3, 1, 8, 0), rows, {{"tRNS", {0, 0}}}));
    ASSERT_TRUE(keyed.ok());
    EXPECT_TRUE(keyed.bitmap->Alpha());
    EXPECT_EQ(keyed.at(0, 0), (Bgra{0, 0, 0, 0}));
    EXPECT_EQ(keyed.at(1, 0), (Bgra{7, 7, 7, 255}));

    // Without tRNS a grey image has no alpha, and the value 0 becomes opaque black.
    const Decoded plain = decode(simplePng(ihdr(3, 1, 8, 0), rows));
    ASSERT_TRUE(plain.ok());
    EXPECT_FALSE(plain.bitmap->Alpha());
    EXPECT_EQ(plain.at(0, 0), (Bgra{0, 0, 0, 255}));
}

TEST(PngReader, SixteenBitKeysCompareHighBytesOnly)
{
    // RGB 16: (0x1234, 0x5678, 0x9abc) against the key (0x12ff, 0x5600, 0x9a00).
    const Bytes rgb = {0, 0x12, 0x34, 0x56, 0x78, 0x9a, 0xbc, 0x12, 0x34, 0x57, 0x78, 0x9a, 0xbc};
    // Pixel 0's high bytes 12, 56 and 9a equal the key's, so it becomes transparent although its
    // low bytes differ. Pixel 1's green 0x5778 has the high byte 0x57, so it stays opaque with the
    // high bytes B 0x9a, G 0x57, R 0x12.
    const Decoded d = decode(simplePng(ihdr(2, 1, 16, 2), rgb, {{"tRNS", {0x12, 0xff, 0x56, 0x00, 0x9a, 0x00}}}));
    ASSERT_TRUE(d.ok());
    EXPECT_EQ(d.at(0, 0), (Bgra{0, 0, 0, 0}));
    EXPECT_EQ(d.at(1, 0), (Bgra{0x9a, 0x57, 0x12, 255}));

    const Bytes grey = {0, 0x80, 0x01, 0x81, 0x00};
    // Grey 0x8001 shares the high byte of the key 0x80ff and becomes transparent. 0x8100 does not,
    // and stays opaque at 0x81.
    const Decoded g = decode(simplePng(ihdr(2, 1, 16, 0), grey, {{"tRNS", {0x80, 0xff}}}));
    ASSERT_TRUE(g.ok());
    EXPECT_EQ(g.at(0, 0), (Bgra{0, 0, 0, 0}));
    EXPECT_EQ(g.at(1, 0), (Bgra{0x81, 0x81, 0x81, 255}));
}

TEST(PngReader, ShortPaletteTransparencyLeavesLaterIndicesOpaque)
{
    Bytes plte;
    for (int i = 0; i < 5; ++i)
        plte.insert(plte.end(), {std::uint8_t(i * 50), 100, 200});
    const Bytes rows = {0, 0, 1, 2, 3, 4};
    // tRNS covers indices 0 to 2 only. Index 1, the colour (50, 100, 200), is premultiplied at
    // alpha 51, and indices 3 and 4 default to opaque.
    const Decoded d = decode(simplePng(ihdr(5, 1, 8, 3), rows, {{"PLTE", plte}, {"tRNS", {0, 51, 255}}}));
    ASSERT_TRUE(d.ok());
    EXPECT_TRUE(d.bitmap->Alpha());
    EXPECT_EQ(d.at(0, 0), (Bgra{0, 0, 0, 0}));
    EXPECT_EQ(d.at(1, 0), (Bgra{40, 20, 10, 51}));  // 200*51/255, 100*51/255, 50*51/255
    EXPECT_EQ(d.at(3, 0), (Bgra{200, 100, 150, 255}));
    EXPECT_EQ(d.at(4, 0), (Bgra{200, 100, 200, 255}));
}

TEST(PngReader, PaletteImageWithoutPlteIsBlackAndWhiteAtOneBit)
{
    // The row byte 0x40 holds two 1-bit indices, 0 and 1, most significant bit first. With no PLTE
    // they come out black and white.
    const Decoded d = decode(simplePng(ihdr(2, 1, 1, 3), {0, 0x40}));
    ASSERT_TRUE(d.ok());
    EXPECT_EQ(d.at(0, 0), (Bgra{0, 0, 0, 255}));
    EXPECT_EQ(d.at(1, 0), (Bgra{255, 255, 255, 255}));
}

TEST(PngReader, PaletteIndexBeyondThePaletteFails)
{
    // PLTE holds two entries (6 bytes), so the second pixel's index 2 is out of range. The file is
    // still recognized as a PNG, but no bitmap results.
    const Decoded d = decode(simplePng(ihdr(2, 1, 8, 3), {0, 0, 2}, {{"PLTE", {1, 2, 3, 4, 5, 6}}}));
    EXPECT_TRUE(d.isPng);
    EXPECT_FALSE(d.ok());
    EXPECT_EQ(d.failure.code, static_cast<int>(PngError::BadPaletteIndex));
}

// Pixels of a w x h 8-bit RGBA picture that differ everywhere.
std::vector<Bytes> distinctRows(std::uint32_t w, std::uint32_t h)
{
    std::vector<Bytes> rows(h);
    for (std::uint32_t y = 0; y < h; ++y) {
        for (std::uint32_t x = 0; x < w; ++x)
            rows[y].insert(rows[y].end(), {std::uint8_t(10 + x), std::uint8_t(20 + y), std::uint8_t(x * 16 + y), 255});
    }
    return rows;
}

TEST(PngReader, InterlacedSmallImagesSkipEmptyPasses)
{
    // These sizes leave some Adam7 passes with no rows or columns. Each image is decoded both with
    // zlib and with the own inflater.
    for (auto [w, h] : {std::pair{1u, 8u}, std::pair{2u, 3u}, std::pair{9u, 9u}}) {
        const std::vector<Bytes> rows = distinctRows(w, h);
        // libpng writes the interlaced file, so the reader is checked against a separate encoder.
        // An empty result means libpng failed.
        const Bytes png = writeWithLibpng(w, h, 8, 6, true, rows);
        ASSERT_FALSE(png.empty());
        for (auto zlib : {PlatformZlibNames(), noZlib()}) {
            const Decoded d = decode(png, zlib);
            ASSERT_TRUE(d.ok()) << w << "x" << h << ": " << d.failure.message;
            for (std::uint32_t y = 0; y < h; ++y) {
                for (std::uint32_t x = 0; x < w; ++x) {
                    const std::uint8_t* p = &rows[y][x * 4];
                    // Rows hold R, G, B, A. Every pixel is opaque, so the expected value is the
                    // same channels in BGRA order with no premultiplication.
                    EXPECT_EQ(d.at(int(x), int(y)), (Bgra{p[2], p[1], p[0], 255})) << w << "x" << h << " at " << x << "," << y;
                }
            }
        }
    }
}

TEST(PngReader, Adam7PassSizes)
{
    PngHeader h;
    h.HdrWidth = 1;
    h.HdrHeight = 8;
    // Passes 2, 4 and 6 start at columns 4, 2 and 1: none in a 1-pixel-wide image.
    const std::uint32_t columns[7] = {1, 0, 1, 0, 1, 0, 1};
    for (std::size_t p = 0; p < 7; ++p)
        EXPECT_EQ(h.passColumns(kPassTable[p]), columns[p]) << "pass " << p + 1;
    h.HdrWidth = 2;
    h.HdrHeight = 3;
    EXPECT_EQ(h.passRows(kPassTable[5]), 2u);  // pass 6: rows 0 and 2
    // Pass 6 steps by 2 from column 1, so a width of 2 gives only column 1.
    EXPECT_EQ(h.passColumns(kPassTable[5]), 1u);
}

TEST(PngReader, UnknownFilterTypeLeavesTheRowOnlyWhenNotInterlaced)
{
    // Filter type 9 is undefined. In a plain image the row is kept as stored, so the second pixel
    // reads 40.
    const Decoded plain = decode(simplePng(ihdr(2, 1, 8, 0), {9, 30, 40}));
    ASSERT_TRUE(plain.ok());
    EXPECT_EQ(plain.at(1, 0), (Bgra{40, 40, 40, 255}));

    // 1 x 1 interlaced: pass 1 holds the only pixel.
    const Decoded laced = decode(simplePng(ihdr(1, 1, 8, 0, 1), {9, 30}));
    EXPECT_FALSE(laced.ok());
    EXPECT_EQ(laced.failure.code, static_cast<int>(PngError::BadFilter));
}

TEST(PngReader, ChunkRules)
{
    const Bytes header = ihdr(1, 1, 8, 0);
    // One 1x1 grey row, filter byte 0 and then the sample 99, shared by every case below.
    const Bytes idat = zlibCompress({0, 99});
    struct Case {
        const char* name;
        Bytes png;
        bool decodes;
    };
    // Offsets count from the file start. The 8 signature bytes plus 25 for IHDR (4 length, 4 type,
    // 13 data, 4 CRC) put the next chunk at 33, its data at 33 + 8, and a 3-byte chunk's CRC at 33
    // + 8 + 3.
    Bytes badUnknownCrc = makePng({{"IHDR", header}, {"zzZz", {1, 2, 3}}, {"IDAT", idat}, {"IEND", {}}});
    badUnknownCrc[33 + 8 + 3] ^= 0xff;  // CRC of the unknown chunk
    Bytes badTrnsCrc = makePng({{"IHDR", header}, {"tRNS", {0, 99}}, {"IDAT", idat}, {"IEND", {}}});
    // The tRNS data is 2 bytes long, so its CRC begins at 33 + 8 + 2.
    badTrnsCrc[33 + 8 + 2] ^= 0xff;
    Bytes zeroCrc = makePng({{"IHDR", header}, {"IDAT", idat}, {"IEND", {}}});
    // Zeroes all four CRC bytes of the IDAT chunk, which follows IHDR at offset 33.
    std::fill_n(zeroCrc.begin() + 33 + 8 + std::ptrdiff_t(idat.size()), 4, std::uint8_t{0});
    Bytes hugeLength = makePng({{"IHDR", header}, {"IDAT", idat}, {"IEND", {}}});
    // Sets the top byte of the IDAT length field, so the length becomes at least 2^31.
    hugeLength[33] = 0x80;

    // Every case must be recognized as a PNG, and decodes says whether a bitmap must come out. The
    // last two fail on their data even though their headers pass: 8000 x 8000 is 64,000,000
    // pixels, which is under the header's limit.
    const Case cases[] = {
        {"unknown chunk with a wrong CRC is skipped", badUnknownCrc, true},
        {"stored CRC of zero waives the check", zeroCrc, true},
        {"IDAT split in two", makePng({{"IHDR", header}, {"IDAT", {idat.begin(), idat.begin() + 3}},
                                       {"IDAT", {idat.begin() + 3, idat.end()}}, {"IEND", {}}}), true},
        {"no IEND after the last IDAT", makePng({{"IHDR", header}, {"IDAT", idat}}), false},
        {"no IDAT", makePng({{"IHDR", header}, {"IEND", {}}}), false},
        {"no IHDR", makePng({{"IDAT", idat}, {"IEND", {}}}), false},
        {"PLTE length not a multiple of 3", makePng({{"IHDR", ihdr(1, 1, 8, 3)}, {"PLTE", {1, 2, 3, 4}},
                                                      {"IDAT", idat}, {"IEND", {}}}), false},
        {"chunk length of 2^31", hugeLength, false},
        {"image data one row short", simplePng(ihdr(1, 2, 8, 0), {0, 99}), false},
        {"header far larger than its data", simplePng(ihdr(8000, 8000, 16, 6), {0, 1, 2, 3}), false},
    };
    for (const Case& c : cases) {
        const Decoded d = decode(c.png);
        EXPECT_TRUE(d.isPng) << c.name;
        EXPECT_EQ(d.ok(), c.decodes) << c.name << ": " << d.failure.message;
    }
    // A tRNS whose CRC is wrong is ignored: no transparency.
    const Decoded d = decode(badTrnsCrc);
    ASSERT_TRUE(d.ok());
    EXPECT_FALSE(d.bitmap->Alpha());
    EXPECT_EQ(d.at(0, 0).a, 255);
}

// Chunk order is not checked: a tRNS read while the colour type still said
// grey must not be read past its end once IHDR turns out palette or RGB.
TEST(PngReader, TransparencyBeforeTheHeaderIsReadWithinItsBytes)
{
    // tRNS arrives before IHDR, while the colour type is not yet known. Its two alpha bytes then
    // cover palette indices 0 and 1 only, so index 2 stays opaque.
    const Bytes palette = makePng({{"tRNS", {0, 0}}, {"IHDR", ihdr(2, 1, 8, 3)},
                                   {"PLTE", {9, 9, 9, 8, 8, 8, 7, 7, 7}}, {"IDAT", zlibCompress({0, 0, 2})},
                                   {"IEND", {}}});
    const Decoded p = decode(palette);
    ASSERT_TRUE(p.ok()) << p.failure.message;
    EXPECT_EQ(p.at(0, 0), (Bgra{0, 0, 0, 0}));
    EXPECT_EQ(p.at(1, 0), (Bgra{7, 7, 7, 255}));  // beyond the two alpha bytes: opaque

    // A 2-byte tRNS comes before a 16-bit RGB header whose key needs 6 bytes. The pixel must still
    // decode, and it must come out opaque.
    const Bytes rgb16 = makePng({{"tRNS", {0, 0}}, {"IHDR", ihdr(1, 1, 16, 2)},
                                 {"IDAT", zlibCompress({0, 0, 1, 0, 2, 0, 3})}, {"IEND", {}}});
    const Decoded r = decode(rgb16);
    ASSERT_TRUE(r.ok()) << r.failure.message;
    EXPECT_EQ(r.at(0, 0).a, 255);
}

TEST(PngReader, NotAPngLeavesTheBitmapUntouched)
{
    Bytes png = simplePng(ihdr(1, 1, 8, 0), {0, 1});
    // Changing one signature byte makes the file unrecognized.
    png[1] = 'Q';
    cBitmap32 b;
    ASSERT_TRUE(b.InitBlank(3, 2));
    cPngReader reader;
    EXPECT_FALSE(reader.LoadStream(png, b, 0, png.size()));
    // The width of 3 from InitBlank survives, which shows that the refused load did not reset the
    // bitmap.
    EXPECT_EQ(b.Width(), 3);
}

TEST(PngHeader, ChecksEveryField)
{
    struct Case {
        const char* name;
        Bytes data;
        int refusal;  // 0: accepted
    };
    // Refusal codes are compared as ints, with 0 meaning the header was accepted.
    constexpr auto no = [](PngHeaderError e) { return static_cast<int>(e); };
    const Bytes good = ihdr(3, 2, 8, 6);
    // The raw 13-byte rows give width 3, height 2, depth 8 and type 6, then the compression,
    // filter and interlace bytes. 3 x 22,369,621 = 67,108,863 pixels is accepted, while 8192 x
    // 8192 = 67,108,864 (2^26) is refused. The short chunk has 12 of the 13 bytes.
    const Case cases[] = {
        {"good", good, 0},
        {"width 0", ihdr(0, 2, 8, 6), no(PngHeaderError::BadWidth)},
        {"width 2^31", ihdr(0x80000000u, 2, 8, 6), no(PngHeaderError::BadWidth)},
        {"height 0", ihdr(3, 0, 8, 6), no(PngHeaderError::BadHeight)},
        {"depth 3", ihdr(3, 2, 3, 0), no(PngHeaderError::BadBitDepth)},
        {"colour type 5", ihdr(3, 2, 8, 5), no(PngHeaderError::BadColorType)},
        {"colour type 7", ihdr(3, 2, 8, 7), no(PngHeaderError::BadColorType)},
        {"16-bit palette", ihdr(3, 2, 16, 3), no(PngHeaderError::DepthNotAllowed)},
        {"4-bit RGB", ihdr(3, 2, 4, 2), no(PngHeaderError::DepthNotAllowed)},
        {"2-bit grey with alpha", ihdr(3, 2, 2, 4), no(PngHeaderError::DepthNotAllowed)},
        {"1-bit RGBA", ihdr(3, 2, 1, 6), no(PngHeaderError::DepthNotAllowed)},
        {"compression 1", {0, 0, 0, 3, 0, 0, 0, 2, 8, 6, 1, 0, 0}, no(PngHeaderError::BadCompressionMethod)},
        {"filter method 1", {0, 0, 0, 3, 0, 0, 0, 2, 8, 6, 0, 1, 0}, no(PngHeaderError::BadFilterMethod)},
        {"interlace 2", ihdr(3, 2, 8, 6, 2), no(PngHeaderError::BadInterlaceMethod)},
        {"67,108,863 pixels", ihdr(3, 22369621, 8, 0), 0},
        {"67,108,864 pixels", ihdr(8192, 8192, 8, 0), no(PngHeaderError::TooLarge)},
        {"short chunk", Bytes(good.begin(), good.begin() + 12), no(PngHeaderError::TooShort)},
    };
    for (const Case& c : cases) {
        const Result<PngHeader> header = ParsePngHeader(c.data);
        EXPECT_EQ(header.ok() ? 0 : header.error().code, c.refusal) << c.name;
    }
    // Colour type 6 parses to RgbAlpha.
    EXPECT_EQ(ParsePngHeader(good)->ColorType, PngColorType::RgbAlpha);
}

}  // namespace
}  // namespace ambrelo::imaging::test
