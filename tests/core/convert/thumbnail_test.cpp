/*
 * Tests preview generation: PreviewKindOf sorting extensions, FitInBox sizing, and GetThumbnail on
 * files written into a fresh temporary folder for each test. Source images come from ImageMagick
 * or the synthetic DNG writers, and some are then edited byte by byte to add an EXIF orientation
 * or break a header. Each result is checked for its size, its packed band layout and its colours.
 * Colours are band means over quarters of the picture, so they show both the orientation and which
 * source was decoded, raw mosaic or embedded preview. Error cases check the code and the matching
 * ThumbnailMessage text, and a threaded test compares concurrent results with single-threaded
 * ones.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <thread>

#include "core/convert/image_engine.h"
#include "core/convert/thumbnail.h"
#include "test_support.h"

using namespace ambrelo::convert;
using ambrelo::test::DngPreview;
using ambrelo::test::makeImage;
using ambrelo::test::readFile;
using ambrelo::test::TempDir;
using ambrelo::test::writeFile;

namespace {

// Mean of each band over a rectangle of the thumbnail.
std::vector<double> meanOf(const Thumbnail& t, int left, int top, int width, int height) {
    // Sums are kept per band in image band order, so index 0 is red, 1 green, 2 blue and 3 alpha
    // when present.
    std::vector<double> sums(static_cast<std::size_t>(t.bands), 0.0);
    for (int y = top; y < top + height; ++y) {
        for (int x = left; x < left + width; ++x) {
            // Pixels are interleaved: a row starts at y times stride, and a pixel at x times bands
            // within it.
            const unsigned char* p = t.data.data() + std::size_t(y) * t.stride + std::size_t(x) * t.bands;
            for (int b = 0; b < t.bands; ++b) sums[std::size_t(b)] += p[b];
        }
    }
    // Divides by the pixel count of the rectangle. A zero width or height would divide by zero,
    // which the max(1, ...) guards in the helpers below prevent.
    for (double& s : sums) s /= double(width) * height;
    return sums;
}
// A quarter of the height, but at least one row, so a one-row thumbnail such as FitInBox's 50 x 1
// still has a band to measure.
std::vector<double> topMean(const Thumbnail& t) { return meanOf(t, 0, 0, t.width, std::max(1, t.height / 4)); }
std::vector<double> leftMean(const Thumbnail& t) { return meanOf(t, 0, 0, std::max(1, t.width / 4), t.height); }
// The right quarter starts at width minus quarter. For a 200-wide thumbnail that is columns 150 to
// 199.
std::vector<double> rightMean(const Thumbnail& t) {
    const int quarter = std::max(1, t.width / 4);
    return meanOf(t, t.width - quarter, 0, quarter, t.height);
}
std::vector<double> wholeMean(const Thumbnail& t) { return meanOf(t, 0, 0, t.width, t.height); }

// An EXIF block with one orientation, put right after the JPEG's SOI.
std::string withOrientation(const std::string& jpeg, unsigned orientation) {
    std::string tiff("II*\0\x08\0\0\0\x01\0\x12\x01\x03\0\x01\0\0\0", 18);
    tiff += char(orientation);
    tiff += std::string(7, '\0');
    const std::string payload = std::string("Exif\0\0", 6) + tiff;
    // A JPEG segment length counts its own two length bytes but not the marker, hence the added 2.
    const std::size_t length = payload.size() + 2;
    // Keeps the two-byte start marker, then adds an APP1 marker, the length in big-endian order
    // and the payload before the rest of the original file.
    return jpeg.substr(0, 2) + "\xFF\xE1" + char(length >> 8) + char(length & 0xFF) + payload + jpeg.substr(2);
}

// Each test gets its own TempDir, so the files of one test never meet another's.
class Thumbnails : public ::testing::Test {
protected:
    TempDir dir;
};

enum class Colour { Any, RedLeftBlueRight, RedTop, Green, HalfClearRed };

// One GetThumbnail call: the file, the box it must fit, the exact size expected back and the
// colour check to run.
struct Case {
    std::string name;
    int maxWidth, maxHeight;
    int width, height;  // expected
    Colour colour;
};

void expectColour(const Thumbnail& t, Colour colour, const std::string& what) {
    switch (colour) {
    case Colour::Any: return;
    case Colour::RedLeftBlueRight:
        // A margin of 60 out of 255 between red and blue means means the gradient's ends landed on
        // the expected sides.
        EXPECT_GT(leftMean(t)[0], leftMean(t)[2] + 60) << what;
        EXPECT_GT(rightMean(t)[2], rightMean(t)[0] + 60) << what;
        return;
    case Colour::RedTop:
        EXPECT_GT(topMean(t)[0], topMean(t)[2] + 60) << what;
        return;
    case Colour::Green: {
        const std::vector<double> mean = wholeMean(t);
        EXPECT_GT(mean[1], mean[0] + 100) << what;
        EXPECT_GT(mean[1], mean[2] + 100) << what;
        return;
    }
    case Colour::HalfClearRed: {
        // ASSERT here only leaves expectColour; the loop in the calling test goes on to the next
        // case.
        ASSERT_EQ(t.bands, 4) << what;
        const std::vector<double> mean = wholeMean(t);
        // A 50% alpha from ImageMagick should come out near 128 in band 3, with the red channel
        // left at full strength.
        EXPECT_NEAR(mean[0], 255, 2) << what;
        EXPECT_NEAR(mean[3], 128, 3) << what;
        return;
    }
    }
}

}  // namespace

TEST(PreviewKind, GroupsByExtension) {
    // Extensions are passed lowercase and without the dot. The third loop shows that "jpeg", upper
    // case "JPG" and the empty string all give None.
    for (const char* ext : {"nef", "cr2", "dng", "psd", "tga", "pnm", "wmf"}) {
        EXPECT_EQ(PreviewKindOf(ext), PreviewKind::EmbeddedThumbnail) << ext;
    }
    for (const char* ext : {"jpg", "png", "gif", "bmp", "ico", "tif", "heic", "heif", "avif", "webp", "jxl"}) {
        EXPECT_EQ(PreviewKindOf(ext), PreviewKind::Picture) << ext;
    }
    for (const char* ext : {"pdf", "doc", "jpeg", "", "JPG"}) {
        EXPECT_EQ(PreviewKindOf(ext), PreviewKind::None) << ext;
    }
}

TEST(FitInBox, KeepsTheAspectAndNeverEnlarges) {
    // The scale is set by the side that overflows most: 450 / 6000 = 0.075 gives 450 x 300.
    EXPECT_EQ(FitInBox(6000, 4000, 450, 450), std::make_pair(450, 300));
    EXPECT_EQ(FitInBox(4000, 6000, 450, 450), std::make_pair(300, 450));
    EXPECT_EQ(FitInBox(300, 200, 450, 450), std::make_pair(300, 200));
    // 1000 x 10 scaled by 0.1 gives a 1-pixel height, the smallest allowed.
    EXPECT_EQ(FitInBox(1000, 10, 100, 100), std::make_pair(100, 1));
    EXPECT_EQ(FitInBox(100000, 1, 50, 50), std::make_pair(50, 1));  // never 0
}

// Every kind of file the send box previews, written here, checked for size,
// orientation and colours.
TEST_F(Thumbnails, FitTheBoxUprightInSrgb) {
    // Red on the left, blue on the right, width x height as given.
    auto redBlue = [&](const std::string& name, int width, int height, std::vector<std::string> more = {}) {
        // ImageMagick's gradient runs top to bottom. The picture is made height x width and turned
        // a quarter anticlockwise, so red ends up on the left at width x height.
        more.insert(more.begin(), {"-rotate", "-90"});
        makeImage(dir / name, height, width, "gradient:red-blue", more);
    };
    redBlue("plain.jpg", 640, 480);
    // Stored red on top, to be shown turned a quarter anticlockwise: red left.
    makeImage(dir / "turned.jpg", 640, 480, "gradient:red-blue");
    // Orientation 8 asks viewers to turn the picture a quarter anticlockwise. The 640 x 480 stored
    // image then shows as 480 x 640, and fits a 200 box as 150 x 200.
    writeFile(dir / "turned.jpg", withOrientation(readFile(dir / "turned.jpg"), 8));
    makeImage(dir / "alpha.png", 120, 80, "xc:rgba(255,0,0,0.5)");
    redBlue("scan.tif", 300, 200);
    redBlue("small.gif", 50, 40);
    makeImage(dir / "grey.jpg", 64, 64, "xc:#808080", {"-colorspace", "gray"});
    redBlue("modern.webp", 200, 100);
    redBlue("cmyk.jpg", 80, 60, {"-colorspace", "CMYK"});
    // 24 MP: the JPEG decoder scales it down while decoding.
    redBlue("large.jpg", 6000, 4000);
    // Rarer formats go through ImageMagick, as for the web copies.
    redBlue("layers.psd", 120, 90);
    redBlue("old.pcx", 120, 90);
    // Mislabelled files are read by their content.
    redBlue("png-named.png", 90, 60);
    // Content stays PNG under a .jpg name, so a matching result shows the decoder went by the
    // bytes.
    std::filesystem::rename(dir / "png-named.png", dir / "png-named.jpg");
    // A JPEG under a raw extension takes the embedded-thumbnail route, yet must still decode: it
    // comes out at 320 x 240.
    std::filesystem::copy_file(dir / "plain.jpg", dir / "jpeg-named.nef");

    // Expected sizes follow FitInBox. For example, scan.tif 300 x 200 into 100 gives 100 x 66.7,
    // which rounds to 67, and small.gif 50 x 40 stays as is because nothing is enlarged.
    const Case cases[] = {
        {"plain.jpg", 200, 200, 200, 150, Colour::RedLeftBlueRight},
        {"turned.jpg", 200, 200, 150, 200, Colour::RedLeftBlueRight},
        {"alpha.png", 450, 450, 120, 80, Colour::HalfClearRed},
        {"scan.tif", 100, 100, 100, 67, Colour::RedLeftBlueRight},
        {"small.gif", 200, 200, 50, 40, Colour::RedLeftBlueRight},
        {"grey.jpg", 32, 32, 32, 32, Colour::Any},
        {"modern.webp", 100, 100, 100, 50, Colour::RedLeftBlueRight},
        {"cmyk.jpg", 80, 80, 80, 60, Colour::Any},
        {"large.jpg", 450, 450, 450, 300, Colour::RedLeftBlueRight},
        {"layers.psd", 60, 60, 60, 45, Colour::RedLeftBlueRight},
        {"old.pcx", 450, 450, 120, 90, Colour::RedLeftBlueRight},
        {"png-named.jpg", 450, 450, 90, 60, Colour::RedLeftBlueRight},
        {"jpeg-named.nef", 320, 320, 320, 240, Colour::RedLeftBlueRight},
    };
    for (const Case& c : cases) {
        ambrelo::Result<Thumbnail> t = GetThumbnail(dir / c.name, c.maxWidth, c.maxHeight);
        ASSERT_TRUE(t.ok()) << c.name << ": " << t.error().message;
        EXPECT_EQ(t->width, c.width) << c.name;
        EXPECT_EQ(t->height, c.height) << c.name;
        EXPECT_TRUE(t->bands == 3 || t->bands == 4) << c.name;
        // The stride must equal width times bands, so rows carry no padding and meanOf's indexing
        // holds.
        EXPECT_EQ(t->stride, std::size_t(t->width) * std::size_t(t->bands)) << c.name;
        ASSERT_EQ(t->data.size(), t->stride * std::size_t(t->height)) << c.name;
        expectColour(*t, c.colour, c.name);
    }
    // Grey comes out as three equal bands.
    const ambrelo::Result<Thumbnail> grey = GetThumbnail(dir / "grey.jpg", 32, 32);
    ASSERT_TRUE(grey.ok());
    const std::vector<double> mean = wholeMean(*grey);
    // A grey source must still give three bands, not one.
    ASSERT_EQ(mean.size(), 3U);
    EXPECT_NEAR(mean[0], mean[1], 1);
    EXPECT_NEAR(mean[1], mean[2], 1);
    EXPECT_NEAR(mean[0], 128, 4);
}

// The raw mosaic is red on the left and blue on the right; the embedded
// previews are plain green, so the colour tells which one was shown.
TEST_F(Thumbnails, CameraRawShowsItsEmbeddedPreview) {
    // Each file pairs a 400 x 300 mosaic with a 160 x 120 or 100 x 75 green preview. Any green
    // result therefore comes from the preview, never from the sensor data.
    ambrelo::test::writeSyntheticDngWithPreview(dir / "jpeg.dng", 400, 300, 1, DngPreview::Jpeg, 160, 120);
    ambrelo::test::writeSyntheticDngWithPreview(dir / "turned.dng", 400, 300, 6, DngPreview::Jpeg, 160, 120);
    ambrelo::test::writeSyntheticDngWithPreview(dir / "bitmap.dng", 400, 300, 1, DngPreview::Bitmap, 100, 75);
    ambrelo::test::writeSyntheticDngWithPreview(dir / "bitmap.NEF", 400, 300, 6, DngPreview::Bitmap, 100, 75);
    ambrelo::test::writeSyntheticDng(dir / "none.dng", 400, 300);
    ambrelo::test::writeSyntheticDng(dir / "none-turned.cr2", 400, 300, 6);
    // Previews are not enlarged, so jpeg.dng in a 450 box stays 160 x 120. Orientation 6 swaps the
    // sides: 160 x 120 becomes 120 x 160, and 100 x 75 becomes 75 x 100.
    const Case cases[] = {
        {"jpeg.dng", 450, 450, 160, 120, Colour::Green},
        {"jpeg.dng", 80, 80, 80, 60, Colour::Green},
        {"turned.dng", 450, 450, 120, 160, Colour::Green},
        {"bitmap.dng", 450, 450, 100, 75, Colour::Green},
        {"bitmap.NEF", 450, 450, 75, 100, Colour::Green},
        // No preview: the sensor data, developed at half size.
        {"none.dng", 100, 100, 100, 75, Colour::RedLeftBlueRight},
        {"none-turned.cr2", 450, 450, 300, 400, Colour::Any},
    };
    for (const Case& c : cases) {
        ambrelo::Result<Thumbnail> t = GetThumbnail(dir / c.name, c.maxWidth, c.maxHeight);
        ASSERT_TRUE(t.ok()) << c.name << ": " << t.error().message;
        EXPECT_EQ(t->width, c.width) << c.name;
        EXPECT_EQ(t->height, c.height) << c.name;
        expectColour(*t, c.colour, c.name);
    }
}

TEST_F(Thumbnails, BadFilesFailAloneInFrench) {
    makeImage(dir / "good.jpg", 400, 300, "gradient:red-blue");
    const std::string good = readFile(dir / "good.jpg");
    makeImage(dir / "good.png", 400, 300, "gradient:red-blue");
    ambrelo::test::writeSyntheticDng(dir / "good.dng", 400, 300);
    const std::string dng = readFile(dir / "good.dng");

    writeFile(dir / "empty.jpg", "");
    writeFile(dir / "text.png", "ceci n'est pas une image");
    writeFile(dir / "header-only.jpg", good.substr(0, 120));
    writeFile(dir / "cut.jpg", good.substr(0, good.size() / 2));
    writeFile(dir / "cut.png", readFile(dir / "good.png").substr(0, 200));
    writeFile(dir / "cut.dng", dng.substr(0, dng.size() / 8));
    writeFile(dir / "junk.nef", std::string(5000, '\x5a'));
    // A JPEG header announcing 20000 x 20000 pixels (400 MP).
    std::string huge = good;
    // The first baseline frame marker is followed by a two-byte length, a precision byte, then the
    // height and width, two bytes each, big-endian.
    const std::size_t sof = huge.find("\xFF\xC0");
    ASSERT_NE(sof, std::string::npos);
    // High byte 78 and low byte 32 give 78 × 256 + 32 = 20000 for both height and width.
    huge[sof + 5] = huge[sof + 7] = char(20000 >> 8);
    huge[sof + 6] = huge[sof + 8] = char(20000 & 0xFF);
    writeFile(dir / "huge.jpg", huge);
    std::string zero = good;
    // Only the height bytes are zeroed; the width stays as it was.
    zero[sof + 5] = zero[sof + 6] = '\0';  // no rows
    writeFile(dir / "zero-rows.jpg", zero);
    // Over 1 GiB, without the disk space: a sparse file.
    writeFile(dir / "enormous.jpg", good);
    // resize_file extends the file without writing data, so its size reaches one byte past
    // kMaxSourceBytes.
    std::filesystem::resize_file(dir / "enormous.jpg", kMaxSourceBytes + 1);
    std::filesystem::create_directory(dir / "folder.jpg");

    // vanished.jpg is never created, and a folder named like a picture is reported the same way as
    // a missing file.
    const std::pair<const char*, ThumbnailError> cases[] = {
        {"vanished.jpg", kThumbnailMissing},    {"folder.jpg", kThumbnailMissing},
        {"empty.jpg", kThumbnailEmpty},         {"text.png", kThumbnailUnreadable},
        {"header-only.jpg", kThumbnailUnreadable}, {"cut.png", kThumbnailUnreadable},
        {"cut.jpg", kThumbnailUnreadable},      {"zero-rows.jpg", kThumbnailUnreadable},
        {"cut.dng", kThumbnailUnreadable},      {"junk.nef", kThumbnailUnreadable},
        {"huge.jpg", kThumbnailImageTooLarge},  {"enormous.jpg", kThumbnailFileTooLarge},
    };
    for (const auto& [name, code] : cases) {
        ambrelo::Result<Thumbnail> t = GetThumbnail(dir / name, 450, 450);
        ASSERT_FALSE(t.ok()) << name;
        EXPECT_EQ(t.error().code, code) << name << ": " << t.error().message;
        EXPECT_EQ(t.error().message, ThumbnailMessage(code)) << name;
    }
    // A box side of zero or below is refused as a bad box, even though the file itself is good.
    EXPECT_EQ(GetThumbnail(dir / "good.jpg", 0, 450).error().code, kThumbnailBadBox);
    EXPECT_EQ(GetThumbnail(dir / "good.jpg", 450, -1).error().code, kThumbnailBadBox);
    // The good ones still work after the bad ones.
    EXPECT_TRUE(GetThumbnail(dir / "good.jpg", 450, 450).ok());
    EXPECT_TRUE(GetThumbnail(dir / "good.dng", 450, 450).ok());
}

// Several previews decoded at once give what each gives alone. (Not part of
// the ThreadSanitizer run: libvips synchronises its workers through glib's
// futex-based locks, which the sanitizer cannot see.)
TEST_F(Thumbnails, SeveralThreadsAtOnce) {
    makeImage(dir / "a.jpg", 3000, 2000, "gradient:red-blue");
    makeImage(dir / "b.png", 800, 600, "gradient:green-blue");
    ambrelo::test::writeSyntheticDngWithPreview(dir / "c.dng", 400, 300, 6, DngPreview::Jpeg, 160, 120);
    ambrelo::test::writeSyntheticDng(dir / "d.dng", 400, 300);
    const std::vector<std::string> names = {"a.jpg", "b.png", "c.dng", "d.dng"};
    // Reference pixels from single-threaded calls, one per name, in the order of names.
    std::vector<std::vector<unsigned char>> alone;
    for (const std::string& name : names) {
        ambrelo::Result<Thumbnail> t = GetThumbnail(dir / name, 300, 300);
        ASSERT_TRUE(t.ok()) << name;
        alone.push_back(t->data);
    }
    constexpr int kThreads = 4;
    // One row per thread, so each thread writes only its own flags. They are read only after every
    // join.
    std::vector<std::vector<bool>> same(kThreads, std::vector<bool>(names.size(), true));
    std::vector<std::thread> threads;
    for (int i = 0; i < kThreads; ++i) {
        threads.emplace_back([&, i] {
            for (int round = 0; round < 3; ++round) {
                for (std::size_t k = 0; k < names.size(); ++k) {
                    // Thread i starts at name i, so at any moment the threads tend to be decoding
                    // different files.
                    const std::size_t n = (k + std::size_t(i)) % names.size();  // different orders
                    ambrelo::Result<Thumbnail> t = GetThumbnail(dir / names[n], 300, 300);
                    if (!t.ok() || t->data != alone[n]) same[std::size_t(i)][n] = false;
                }
            }
            // Each worker thread calls ThreadFinished once, after its last GetThumbnail call.
            ImageEngine::ThreadFinished();
        });
    }
    for (std::thread& t : threads) t.join();
    for (int i = 0; i < kThreads; ++i) {
        for (std::size_t n = 0; n < names.size(); ++n) EXPECT_TRUE(same[std::size_t(i)][n]) << names[n];
    }
}
