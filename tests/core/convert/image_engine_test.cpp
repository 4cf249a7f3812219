/*
 * Drives single files through the web-copy path and reads each copy back to check its size,
 * orientation, colours, metadata and format. The Engine fixture's convert runs photo2Web on a file
 * in the test folder and checks that exactly one entry was added to TabAttach. It then returns
 * what inspect reports of the copy. Sources are made by ImageMagick, sometimes with an EXIF block
 * added, or built byte by byte for camera raw and Windows metafiles. A few tests call ImageEngine
 * directly: they load, resample and save to a buffer, or read the JPEG quality from a file or from
 * raw header bytes.
 */
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>

#include "core/app/app_state.h"
#include "core/convert/image_engine.h"
#include "core/convert/web_copy.h"
#include "test_support.h"

using namespace ambrelo::convert;
using ambrelo::app::AppState;
using ambrelo::test::inspect;
using ambrelo::test::ImageInfo;
using ambrelo::test::makeImage;
using ambrelo::test::TempDir;

namespace {

class Engine : public ambrelo::test::WebCopyTest {
protected:
    // Runs one web copy of `name` (in the test folder) and reads it back.
    ImageInfo convert(const std::string& name) {
        // Counting before the call lets the check below catch a copy that was written but not
        // recorded, or recorded twice.
        const std::size_t before = state.TabAttach.size();
        ambrelo::Result<std::string> copy = photo2Web(name);
        if (!copy) {
            ADD_FAILURE() << name << ": " << copy.error().message;
            // After a failure the caller gets a default ImageInfo; the failure is already
            // recorded, so a loop over cases keeps going and reports the others.
            return {};
        }
        EXPECT_EQ(state.TabAttach.size(), before + 1);
        return inspect(*copy);
    }
};

// A red left half and a blue right half, as ImageMagick options.
const char* kRedBlue = "gradient:red-blue";
// Rotating by -90 turns ImageMagick's top-to-bottom gradient so that red ends on the left and blue
// on the right, and it swaps the sides: a 64 x 96 request comes out 96 x 64.
const std::vector<std::string> kLeftToRight = {"-rotate", "-90"};

void expectRedLeftBlueRight(const ImageInfo& info, const std::string& what) {
    ASSERT_TRUE(info.ok) << what;
    ASSERT_GE(info.bands, 3) << what;
    // The means are per band, with index 0 red and index 2 blue; the margin of 60 allows for the
    // gradient's blend and lossy JPEG colour while still telling the halves apart.
    EXPECT_GT(info.leftMean[0], info.leftMean[2] + 60) << what;
    EXPECT_GT(info.rightMean[2], info.rightMean[0] + 60) << what;
}

void put16(std::string& out, unsigned v) {
    // Little-endian, low byte first; callers keep v within 16 bits.
    out += char(v & 0xFF);
    out += char(v >> 8);
}

// A JPEG made by ImageMagick, then given an EXIF block.
void makeJpegWithExif(const std::string& path, int width, int height, unsigned orientation, bool gps) {
    makeImage(path, width, height, kRedBlue);
    ambrelo::test::writeFile(path, ambrelo::test::withExif(ambrelo::test::readFile(path), orientation, gps));
}

}  // namespace

TEST_F(Engine, ShorterSideBecomesExactly1000) {
    struct Case {
        int w, h, ew, eh;
    };
    // Each case gives the source size and the expected size. The shorter side becomes 1000 and the
    // longer follows the ratio, rounded: 4000 x 3000 gives 4000 * 1000 / 3000 = 1333.3, so 1333,
    // and 1999 x 1001 gives 1997.0, so 1997. Sides already at or below 1000 are left as they are.
    for (const Case& c : {Case{4000, 3000, 1333, 1000}, Case{3000, 4000, 1000, 1333},
                          Case{3000, 900, 3000, 900}, Case{1000, 1000, 1000, 1000}, Case{1999, 1001, 1997, 1000}}) {
        const std::string name = std::to_string(c.w) + "x" + std::to_string(c.h) + ".jpg";
        makeImage(dir / name, c.w, c.h, "xc:#808080");
        const ImageInfo info = convert(name);
        // Copies of these sources are JPEG whatever their size.
        EXPECT_EQ(info.loader, "jpegload") << name;
        EXPECT_EQ(info.width, c.ew) << name;
        EXPECT_EQ(info.height, c.eh) << name;
    }
}

TEST_F(Engine, CopiesAreUpright) {
    // Stored 1600 x 1200, to be shown turned a quarter clockwise.
    makeJpegWithExif(dir / "turned.jpg", 1600, 1200, 6, false);
    // Orientation 6 shows the 1600 x 1200 picture as 1200 x 1600; the shorter side 1200 becomes
    // 1000 and the longer 1600 * 1000 / 1200 = 1333.
    const ImageInfo info = convert("turned.jpg");
    EXPECT_EQ(info.width, 1000);
    EXPECT_EQ(info.height, 1333);
    makeJpegWithExif(dir / "small.jpg", 400, 300, 6, false);
    // Turned to 300 x 400 and not enlarged, since its shorter side is already under 1000.
    const ImageInfo small = convert("small.jpg");
    EXPECT_EQ(small.width, 300);
    EXPECT_EQ(small.height, 400);
    // Red was on top: a quarter turn clockwise puts it on the right.
    ASSERT_TRUE(small.ok);
    EXPECT_GT(small.rightMean[0], small.rightMean[2] + 60);
    // Large enough for the decoder to scale down while decoding.
    makeJpegWithExif(dir / "large.jpg", 4000, 3000, 6, false);
    const ImageInfo large = convert("large.jpg");
    EXPECT_EQ(large.width, 1000);
    EXPECT_EQ(large.height, 1333);
    ASSERT_TRUE(large.ok);
    EXPECT_GT(large.rightMean[0], large.rightMean[2] + 60);
}

TEST_F(Engine, CopiesCarryNoGpsPosition) {
    makeJpegWithExif(dir / "gps.jpg", 300, 200, 1, true);
    ASSERT_TRUE(inspect(dir / "gps.jpg").hasGps) << "the fixture must carry a position";
    const ImageInfo info = convert("gps.jpg");
    // The copy keeps no EXIF block at all, so neither the position nor the orientation tag
    // survives into it.
    EXPECT_FALSE(info.hasGps);
    EXPECT_FALSE(info.hasExif);
}

// Every format of the table that ImageMagick can write here, decoded with
// its colours in place.
TEST_F(Engine, DecodesTheFormatsOfTheTable) {
    struct Case {
        const char* name;
        bool colour;  // false for black-and-white or grey-only formats
        std::vector<std::string> options;
    };
    const Case cases[] = {
        {"a.bmp", true, {}},  {"a.gif", true, {}}, {"a.png", true, {}},  {"a.jpg", true, {}},
        {"a.ico", true, {}},  {"a.tif", true, {}}, {"a.psd", true, {}},  {"a.mng", true, {}},
        {"a.jng", true, {}},  {"a.j2k", true, {}}, {"a.j2c", true, {}},  {"a.pcx", true, {}},
        {"a.wbmp", false, {}}, {"a.tga", true, {}}, {"a.pgx", false, {"-colorspace", "gray"}},
        {"a.ras", true, {}},  {"a.pnm", true, {}},
        {"A.PNG", true, {"-depth", "16"}},          // 16 bits per sample
        {"cmyk.jpg", false, {"-colorspace", "CMYK"}},  // no profile: hues drift
        {"grey.tif", false, {"-colorspace", "gray"}},
    };
    for (const Case& c : cases) {
        // The rotation comes first, so each case's own options are appended after it.
        std::vector<std::string> options = kLeftToRight;
        options.insert(options.end(), c.options.begin(), c.options.end());
        makeImage(dir / c.name, 64, 96, kRedBlue, options);
        const ImageInfo info = convert(c.name);
        EXPECT_EQ(info.loader, "jpegload") << c.name;
        // 64 x 96 rotated gives 96 x 64, below 1000 on both sides, so the size passes through
        // unchanged.
        EXPECT_EQ(info.width, 96) << c.name;
        EXPECT_EQ(info.height, 64) << c.name;
        if (c.colour) expectRedLeftBlueRight(info, c.name);
        // The CMYK source must still come out as an ordinary three-band copy.
        if (std::string(c.name) == "cmyk.jpg") {
            EXPECT_EQ(info.bands, 3);
        }
    }
}

TEST_F(Engine, CameraRawIsDevelopedWithItsColours) {
    ambrelo::test::writeSyntheticDng(dir / "shot.dng", 600, 400);
    const ImageInfo info = convert("shot.dng");
    EXPECT_EQ(info.width, 600);
    EXPECT_EQ(info.height, 400);
    expectRedLeftBlueRight(info, "shot.dng");
    // The synthetic DNG's left half must come out both reddish and bright.
    EXPECT_GT(info.leftMean[0], 80);  // developed, not left dark

    // Raw is recognised by content whatever the camera maker's extension.
    ambrelo::test::writeSyntheticDng(dir / "shot.NEF", 600, 400);
    // The same DNG bytes under an upper-case .NEF name still decode to the full 600-pixel width.
    EXPECT_EQ(convert("shot.NEF").width, 600);
}

TEST_F(Engine, CameraRawIsScaledAndTurned) {
    // With the extra argument 6 the copy is expected in portrait: 2000 x 1500 turned to 1500 x
    // 2000, then the shorter side brought to 1000 and the longer to 1333.
    ambrelo::test::writeSyntheticDng(dir / "big.cr2", 2000, 1500, 6);
    const ImageInfo info = convert("big.cr2");
    EXPECT_EQ(info.width, 1000);
    EXPECT_EQ(info.height, 1333);
}

TEST_F(Engine, TransparencyBecomesWhite) {
    // Fully transparent input: the first band on the left and the last band on the right both near
    // 255 mean the pixels were flattened onto white rather than black.
    makeImage(dir / "clear.png", 40, 30, "xc:none");
    const ImageInfo info = convert("clear.png");
    ASSERT_TRUE(info.ok);
    EXPECT_GT(info.leftMean.front(), 250);
    EXPECT_GT(info.rightMean.back(), 250);
}

TEST_F(Engine, ACopyNamedLikeACopyKeepsItsFormat) {
    const std::pair<const char*, const char*> cases[] = {
        {"x_web.png", "pngload"}, {"x_web.tif", "tiffload"}, {"x_web.psd", "magickload"},  // psd and tga:
        {"x_web.tga", "magickload"}};                                                    // written by ImageMagick
    for (const auto& [name, loader] : cases) {
        makeImage(dir / name, 64, 96, kRedBlue, kLeftToRight);
        const ImageInfo info = convert(name);
        EXPECT_EQ(info.loader, loader) << name;
        expectRedLeftBlueRight(info, name);
        EXPECT_EQ(state.TabAttach.snapshot().back(), web + name);
    }
}

TEST_F(Engine, UnreadableSourceMakesNoCopy) {
    ambrelo::test::writeFile(dir / "broken.jpg", "this is not a picture");
    ambrelo::test::writeFile(dir / "broken.dng", "nor is this");
    for (const char* name : {"broken.jpg", "broken.dng", "missing.png"}) {
        // Called directly rather than through convert, which would record each expected failure as
        // a test failure.
        ambrelo::Result<std::string> copy = Photo2Web(state, engine, web, dir / name, name, "jpg", "jpg");
        EXPECT_FALSE(copy.ok()) << name;
    }
    // No failure leaves a trace: nothing recorded in either list and no file, not even a partial
    // one, in the web folder.
    EXPECT_EQ(state.TabAttach.size(), 0U);
    EXPECT_EQ(state.TabWebCopies.size(), 0U);
    EXPECT_TRUE(ambrelo::test::listNames(web).empty());
}

// The engine holds the source once loaded: changing the file afterwards
// does not change the copy.
TEST_F(Engine, WhatIsSavedDependsOnlyOnWhatWasLoaded) {
    makeImage(dir / "a.jpg", 1200, 1100, kRedBlue);
    makeImage(dir / "b.jpg", 1200, 1100, "xc:green");
    ImageEngine reference;
    SetImageEngine(reference);
    ASSERT_TRUE(reference.Load(dir / "a.jpg").ok());
    // Width 1000 and height -1: the height follows the ratio, 1100 * 1000 / 1200 = 916.7, so 917,
    // as checked on the second engine below.
    ASSERT_TRUE(reference.Resample(1000, -1).ok());
    const auto expected = reference.SaveToBuffer("jpg");

    ASSERT_TRUE(engine.Load(dir / "a.jpg").ok());
    // The file on disk now holds a different picture. The engine still reports the size it loaded
    // and saves the same bytes as the reference.
    std::filesystem::copy_file(dir / "b.jpg", dir / "a.jpg", std::filesystem::copy_options::overwrite_existing);
    EXPECT_EQ(engine.GetParameter("WIDTH"), "1200");
    EXPECT_EQ(engine.GetParameter("HEIGHT"), "1100");
    ASSERT_TRUE(engine.Resample(1000, -1).ok());
    EXPECT_EQ(engine.GetParameter("HEIGHT"), "917");
    const auto saved = engine.SaveToBuffer("jpg");
    ASSERT_TRUE(expected.ok() && saved.ok());
    EXPECT_EQ(*saved, *expected);
}

TEST_F(Engine, JpegQualityFigure) {
    makeImage(dir / "q92.jpg", 64, 64, kRedBlue, {"-quality", "92"});
    makeImage(dir / "q50.jpg", 64, 64, kRedBlue, {"-quality", "50"});
    EXPECT_NEAR(ImageEngine::JpegQuality(dir / "q92.jpg"), 92, 1);
    EXPECT_NEAR(ImageEngine::JpegQuality(dir / "q50.jpg"), 50, 1);
    makeImage(dir / "p.png", 64, 64, kRedBlue);
    // -1 means no JPEG quality could be read, whether the file is no JPEG or does not exist.
    EXPECT_EQ(ImageEngine::JpegQuality(dir / "p.png"), -1);
    EXPECT_EQ(ImageEngine::JpegQuality(dir / "missing.jpg"), -1);
    // The copies are written at quality 85.
    ambrelo::Result<std::string> copy = Photo2Web(state, engine, web, dir / "p.png", "p.png", "png", "png");
    ASSERT_TRUE(copy.ok());
    EXPECT_NEAR(ImageEngine::JpegQuality(*copy), 85, 1);
}

namespace {

void putWords(std::string& out, std::initializer_list<int> words) {
    // Masking keeps a negative or oversized word to its low 16 bits before it is written.
    for (int w : words) put16(out, static_cast<unsigned>(w) & 0xFFFF);
}

// A Windows metafile of 100 x 50 points at 72 per inch: one red rectangle.
std::string redRectangleMetafile() {
    std::string records;
    putWords(records, {5, 0, 0x020B, 0, 0});        // SetWindowOrg 0, 0
    putWords(records, {5, 0, 0x020C, 50, 100});     // SetWindowExt 100 x 50
    putWords(records, {7, 0, 0x02FC, 0, 0xFF, 0, 0});  // CreateBrushIndirect solid red
    putWords(records, {4, 0, 0x012D, 0});           // SelectObject 0
    putWords(records, {7, 0, 0x041B, 50, 100, 0, 0});  // Rectangle
    putWords(records, {3, 0, 0x0000});              // EOF
    // The header's size field counts 16-bit words: 9 for the header itself plus the record words,
    // here 5 + 5 + 7 + 4 + 7 + 3 = 31, so 40.
    const unsigned words = 9 + static_cast<unsigned>(records.size() / 2);
    std::string placeable;
    putWords(placeable, {0xCDD7, 0x9AC6, 0, 0, 0, 100, 50, 72, 0, 0});
    unsigned checksum = 0;
    // The checksum is the XOR of the placeable header's ten little-endian words so far, appended
    // as an eleventh word.
    for (std::size_t i = 0; i < placeable.size(); i += 2) {
        checksum ^= static_cast<unsigned char>(placeable[i]) | static_cast<unsigned char>(placeable[i + 1]) << 8;
    }
    put16(placeable, checksum);
    std::string header;
    // The word count is written as two 16-bit halves, low half first.
    putWords(header, {1, 9, 0x0300, int(words & 0xFFFF), int(words >> 16), 1, 7, 0, 0});
    return placeable + header + records;
}

}  // namespace

// WMF has no signature libvips knows: it must still reach ImageMagick.
TEST_F(Engine, DecodesWindowsMetafiles) {
    ambrelo::test::writeFile(dir / "drawing.wmf", redRectangleMetafile());
    const ImageInfo info = convert("drawing.wmf");
    ASSERT_TRUE(info.ok);
    EXPECT_EQ(info.width, 100);
    EXPECT_EQ(info.height, 50);
    // Strong red and little blue on the left show that the rectangle's brush colour survived the
    // decode.
    EXPECT_GT(info.leftMean[0], 200);
    EXPECT_LT(info.leftMean[2], 60);
}

// Damaged headers give "unknown" (-1), never a read past the end.
TEST(JpegQualityOf, DamagedHeaders) {
    auto bytes = [](std::initializer_list<int> values) {
        std::vector<unsigned char> out;
        for (int v : values) out.push_back(static_cast<unsigned char>(v));
        return out;
    };
    // The length 0x0083 = 131 covers its own two bytes, the precision byte and 64 entries of two
    // bytes each.
    std::vector<unsigned char> table16 = bytes({0xFF, 0xD8, 0xFF, 0xDB, 0x00, 0x83, 0x10});
    for (int i = 0; i < 64; ++i) {  // a 16-bit table of 2s: quality 98
        table16.push_back(0);
        table16.push_back(2);
    }
    const std::vector<unsigned char> cases[] = {
        {},
        bytes({0xFF, 0xD8}),
        bytes({0xFF, 0xD8, 0xFF, 0xDB, 0x00}),              // cut inside the length
        bytes({0xFF, 0xD8, 0xFF, 0xDB, 0x00, 0x43, 0x00}),  // length beyond the data
        bytes({0xFF, 0xD8, 0xFF, 0xDB, 0x00, 0x01}),        // length below its own size
        bytes({0xFF, 0xD8, 0xFF, 0xDB, 0x00, 0x03, 0x20}),  // unknown precision
        bytes({0xFF, 0xD8, 0xFF, 0xDA, 0x00, 0x02}),        // image data before any table
        bytes({0x89, 'P', 'N', 'G'}),
    };
    for (const auto& head : cases) EXPECT_EQ(ImageEngine::JpegQualityOf(head.data(), head.size()), -1);
    EXPECT_EQ(ImageEngine::JpegQualityOf(table16.data(), table16.size()), 98);
}
