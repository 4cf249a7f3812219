// What a decode may use: only the decoders of the format a name announces,
// and no more memory than the process can spare, alone or beside another
// file. The large cases are small files whose headers declare large images.
#include <gtest/gtest.h>
#include <vips/vips.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <thread>

#include "core/convert/decode_budget.h"
#include "core/convert/decode_estimate.h"
#include "core/convert/decoder_policy.h"
#include "core/convert/image_engine.h"
#include "core/convert/jpeg2000_header.h"
#include "core/convert/magick_limits.h"
#include "test_support.h"

using namespace ambrelo::convert;
using ambrelo::test::makeImage;
using ambrelo::test::readFile;
using ambrelo::test::TempDir;
using ambrelo::test::writeFile;

namespace {

// A blur over 2000 x 2000: seconds of the SVG renderer, for 200 bytes.
const std::string kBlurSvg =
    "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"2000\" height=\"2000\"><filter id=\"f\">"
    "<feGaussianBlur stdDeviation=\"50\"/></filter><rect width=\"2000\" height=\"2000\" "
    "filter=\"url(#f)\"/></svg>";

void putBig32(std::string& s, std::size_t at, std::uint32_t v) {
    s[at] = char(v >> 24);
    s[at + 1] = char(v >> 16);
    s[at + 2] = char(v >> 8);
    s[at + 3] = char(v);
}

std::uint32_t crc32(const std::string& bytes) {
    std::uint32_t crc = 0xFFFFFFFFU;
    for (unsigned char b : bytes) {
        crc ^= b;
        for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320U & (0U - (crc & 1U)));
    }
    return ~crc;
}

// A real PNG whose header (IHDR, checksum redone) now declares
// width x height, interlaced; its data stays that of the small image.
std::string pngDeclaring(const std::string& png, std::uint32_t width, std::uint32_t height) {
    std::string out = png;
    putBig32(out, 16, width);
    putBig32(out, 20, height);
    out[28] = 1;  // Adam7
    putBig32(out, 29, crc32(out.substr(12, 17)));
    return out;
}

// A real progressive JPEG whose frame header now declares width x height.
std::string jpegDeclaring(const std::string& jpeg, std::uint16_t width, std::uint16_t height) {
    std::string out = jpeg;
    const std::size_t sof = out.find("\xFF\xC2");
    if (sof == std::string::npos) return {};
    out[sof + 5] = char(height >> 8);
    out[sof + 6] = char(height & 0xFF);
    out[sof + 7] = char(width >> 8);
    out[sof + 8] = char(width & 0xFF);
    return out;
}

// The header of an RLE true-colour Targa of width x height and one run.
std::string tgaDeclaring(std::uint16_t width, std::uint16_t height) {
    std::string out(18, '\0');
    out[2] = 10;
    out[12] = char(width & 0xFF);
    out[13] = char(width >> 8);
    out[14] = char(height & 0xFF);
    out[15] = char(height >> 8);
    out[16] = 24;
    out[17] = 0x20;
    return out + "\xFF\x10\x20\x30";
}

std::string progressiveJpeg(const TempDir& dir) {
    makeImage(dir / "small.jpg", 64, 48, "gradient:red-blue",
              {"-interlace", "JPEG", "-sampling-factor", "2x2", "-quality", "85"});
    return readFile(dir / "small.jpg");
}

}  // namespace

TEST(DecoderPolicy, OnlyTheLoadersOfTheFormatTheNameAnnounces) {
    struct Case {
        const char* ext;
        const char* loader;
        bool allowed;
    };
    const Case cases[] = {
        {"png", "VipsForeignLoadPngSource", true},   {"png", "VipsForeignLoadSvgSource", false},
        {"png", "VipsForeignLoadJpegSource", true},  {"jpg", "VipsForeignLoadJpegSource", true},
        {"jpg", "VipsForeignLoadTiffSource", false}, {"webp", "VipsForeignLoadHeifSource", false},
        {"tif", "VipsForeignLoadJpegSource", false}, {"heic", "VipsForeignLoadJpegSource", false},
        {"jpg", "VipsForeignLoadPdfSource", false},  {"tif", "VipsForeignLoadTiffSource", true},
        {"gif", "VipsForeignLoadNsgifSource", true}, {"j2k", "VipsForeignLoadJp2kSource", true},
        {"heic", "VipsForeignLoadHeifSource", true}, {"avif", "VipsForeignLoadHeifSource", true},
        {"webp", "VipsForeignLoadWebpSource", true}, {"jxl", "VipsForeignLoadJxlSource", true},
        {"pnm", "VipsForeignLoadPpmSource", true},   {"tga", "VipsForeignLoadMagickSource", false},
        {"bmp", "VipsForeignLoadPngSource", false},  {"dng", "VipsForeignLoadTiffSource", true},
        {"png", "VipsForeignLoadPngSomethingElse", false}, {"txt", "VipsForeignLoadPngSource", false},
        {"png", "", false},
    };
    for (const Case& c : cases) EXPECT_EQ(IsLoaderAllowed(c.ext, c.loader), c.allowed) << c.ext << " " << c.loader;
    EXPECT_EQ(MagickCoderOf("tga"), "TGA");
    EXPECT_EQ(MagickCoderOf("ras"), "SUN");
    EXPECT_EQ(MagickCoderOf("png"), "");
    EXPECT_EQ(MagickCoderOf("heic"), "");
}

// Content that is not what the name says never reaches the decoder it would
// pick by itself: an SVG named .png is not rendered, nor one named .tga
// handed to ImageMagick's own SVG reader.
TEST(DecoderPolicy, MislabelledVectorFilesAreRefusedUnrendered) {
    TempDir dir;
    for (const char* name : {"blur.png", "blur.jpg", "blur.tga", "blur.bmp", "blur.heic"}) {
        writeFile(dir / name, kBlurSvg);
        ImageEngine engine;
        SetImageEngine(engine);
        const ambrelo::Result<void> loaded = engine.Load(dir / name);
        ASSERT_FALSE(loaded.ok()) << name;
        EXPECT_TRUE(loaded.error().code == kEngineUnknownFormat || loaded.error().code == kEngineDecodeFailed)
            << name << ": " << loaded.error().message;
    }
}

// Loaders none of the formats needs are blocked for the whole process.
TEST(DecoderPolicy, UnneededLibvipsLoadersAreBlocked) {
    ASSERT_TRUE(ImageEngine::Init());
    VipsImage* svg = vips_image_new_from_buffer(kBlurSvg.data(), kBlurSvg.size(), "", nullptr);
    EXPECT_EQ(svg, nullptr) << "the SVG loader still runs";
    if (svg) g_object_unref(svg);
    vips_error_clear();
    // The loaders of the formats still work.
    TempDir dir;
    makeImage(dir / "a.png", 8, 8, "xc:red");
    VipsImage* png = vips_image_new_from_file((dir / "a.png").c_str(), nullptr);
    EXPECT_NE(png, nullptr);
    if (png) g_object_unref(png);
}

TEST(DecodeEstimate, ProgressiveJpegCoefficientsFollowTheSampling) {
    TempDir dir;
    const std::string small = progressiveJpeg(dir);
    const std::string big = jpegDeclaring(small, 16000, 16000);
    ASSERT_FALSE(big.empty());
    const auto* bytes = reinterpret_cast<const unsigned char*>(big.data());
    // ImageMagick writes 4:2:0: a full-size luma plane and two quarter-size
    // chroma planes of 2-byte coefficients, about 768 MB in all.
    const std::uint64_t coefficients = JpegCoefficientBytes(bytes, big.size(), 16000, 16000);
    EXPECT_GT(coefficients, 760'000'000ULL);
    EXPECT_LT(coefficients, 780'000'000ULL);
    for (std::size_t cut = 0; cut < 200; ++cut) JpegCoefficientBytes(bytes, cut, 16000, 16000);
    EXPECT_EQ(JpegCoefficientBytes(bytes, 4, 16000, 16000), 0U);
}

// Within the pixel cap, but more than the process may spend on one decode:
// refused as too large before any pixel is decoded.
TEST(DecodeBudget, OneImageTooHeavyToDecodeIsRefused) {
    TempDir dir;
    makeImage(dir / "small.png", 64, 48, "gradient:red-blue", {"-define", "png:color-type=6"});
    writeFile(dir / "rgba.png", pngDeclaring(readFile(dir / "small.png"), 16384, 16384));
    writeFile(dir / "rle.tga", tgaDeclaring(11000, 11000));
    for (const char* name : {"rgba.png", "rle.tga"}) {
        ImageEngine engine;
        SetImageEngine(engine);
        const ambrelo::Result<void> loaded = engine.Load(dir / name);
        ASSERT_FALSE(loaded.ok()) << name;
        EXPECT_EQ(loaded.error().code, kEngineImageTooLarge) << name << ": " << loaded.error().message;
    }
    EXPECT_EQ(DecodeBudget::process().inUse(), 0U);
}

// Two heavy files are not decoded at once when together they would pass
// the budget: the second waits for the first to be released.
TEST(DecodeBudget, TwoHeavyDecodesTakeTurns) {
    TempDir dir;
    writeFile(dir / "big.jpg", jpegDeclaring(progressiveJpeg(dir), 16000, 16000));
    ImageEngine first;
    SetImageEngine(first);
    ASSERT_TRUE(first.Load(dir / "big.jpg").ok());
    const std::uint64_t held = DecodeBudget::process().inUse();
    EXPECT_GT(held, 700ULL << 20);
    EXPECT_LE(held, DecodeBudget::process().total());

    std::atomic<bool> secondLoaded{false};
    std::thread second([&] {
        ImageEngine engine;
        SetImageEngine(engine);
        secondLoaded = engine.Load(dir / "big.jpg").ok();
        engine.Release();
        ImageEngine::ThreadFinished();
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_FALSE(secondLoaded.load()) << "both decodes were let in";
    first.Release();
    second.join();
    EXPECT_TRUE(secondLoaded.load());
    EXPECT_EQ(DecodeBudget::process().inUse(), 0U);
}

TEST(DecodeBudget, ReservationsWaitAndGiveBack) {
    DecodeBudget budget(100);
    EXPECT_FALSE(budget.reserve(101).ok());
    auto a = budget.reserve(60);
    ASSERT_TRUE(a.ok());
    std::atomic<bool> got{false};
    std::thread t([&] {
        auto b = budget.reserve(50);
        got = b.ok();
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_FALSE(got.load());
    a->release();
    t.join();
    EXPECT_TRUE(got.load());
    EXPECT_EQ(budget.inUse(), 0U);
}

// ImageMagick reads its limits once, when it starts; the program sets them
// before. A process of its own decodes through ImageMagick and reports what
// ImageMagick really holds: the system's policy would allow a cache mapped
// into memory (512 MiB) and 1 GiB of disk.
TEST(MagickLimits, HeldByImageMagickItself) {
    std::string out;
    std::string err;
    ASSERT_EQ(ambrelo::test::run({AMBRELO_MAGICK_PROBE}, out, err), 0) << out << err;
    EXPECT_NE(out.find("memory=" + std::to_string(kMagickMemoryBytes) + " "), std::string::npos) << out;
    EXPECT_NE(out.find(" map=0 "), std::string::npos) << out;
    EXPECT_NE(out.find(" disk=" + std::to_string(kMagickDiskBytes) + " "), std::string::npos) << out;
}

// A JPEG 2000 header that announces more tiles than its file can hold (a
// fuzzer's 161 bytes declaring 32769 tiles kept OpenJPEG busy for half a
// minute) is refused as damaged before any tile is decoded; a real file's
// grid fits.
TEST(Jpeg2000Tiles, MoreTilesThanTheFileCanHoldIsDamaged) {
    const std::string found =
        readFile(std::string(AMBRELO_SOURCE_DIR) + "/tests/fuzz/crashers/web_copy/tiles-without-data-j2k").substr(1);
    const auto grid = ReadJpeg2000Grid(reinterpret_cast<const unsigned char*>(found.data()), found.size());
    ASSERT_TRUE(grid.has_value());
    EXPECT_EQ(grid->tileCount(), 32769U);
    EXPECT_FALSE(Jpeg2000TilesFit(*grid, found.size()));

    ImageEngine engine;
    SetImageEngine(engine);
    const ambrelo::Result<void> loaded = engine.LoadFromMemory({found.begin(), found.end()}, "j2k");
    ASSERT_FALSE(loaded.ok());
    EXPECT_EQ(loaded.error().code, kEngineDecodeFailed);
    EXPECT_NE(loaded.error().message.find("32769 tuiles"), std::string::npos) << loaded.error().message;

    TempDir dir;
    makeImage(dir / "whole.j2k", 300, 200);
    const std::string whole = readFile(dir / "whole.j2k");
    const auto wholeGrid = ReadJpeg2000Grid(reinterpret_cast<const unsigned char*>(whole.data()), whole.size());
    ASSERT_TRUE(wholeGrid.has_value());
    EXPECT_EQ(wholeGrid->width, 300U);
    EXPECT_TRUE(Jpeg2000TilesFit(*wholeGrid, whole.size()));
    EXPECT_TRUE(engine.LoadFromMemory({whole.begin(), whole.end()}, "j2k").ok());
}
