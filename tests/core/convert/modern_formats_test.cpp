// Today's phone and web formats (HEIC/HEIF, AVIF, WebP, JPEG XL), made by the
// Debian encoders from one photo-like picture, each copied like any photo:
// upright, in sRGB, without GPS position, shorter side 1000, always JPEG.
#include <gtest/gtest.h>
#include <vips/vips.h>

#include <cmath>

#include "core/convert/format_filter.h"
#include "core/convert/heif_orientation.h"
#include "core/convert/web_copy.h"
#include "test_support.h"

using namespace ambrelo::convert;
using ambrelo::test::ImageInfo;
using ambrelo::test::inspect;
using ambrelo::test::makeImage;
using ambrelo::test::run;

namespace {

// Upright, the picture is 1200 x 1600, red on the left, blue on the right.
constexpr int kUprightWidth = 1200;
constexpr int kUprightHeight = 1600;

class ModernFormats : public ambrelo::test::WebCopyTest {
protected:
    void SetUp() override {
        WebCopyTest::SetUp();
        // As it stands, and as a camera stores it: turned a quarter
        // counter-clockwise, to be shown after a quarter turn clockwise
        // (EXIF orientation 6).
        makeImage(dir / "upright.jpg", kUprightHeight, kUprightWidth, "gradient:red-blue",
                  {"-rotate", "-90", "-quality", "95"});
        makeImage(dir / "stored.jpg", kUprightHeight, kUprightWidth, "gradient:red-blue",
                  {"-rotate", "180", "-quality", "95"});
        writeWithExif("stored.jpg", "turned.jpg", 6, true);
        writeP3Copy("stored.jpg", "stored_p3.jpg");
        writeWithExif("stored_p3.jpg", "turned_p3.jpg", 6, true);
        ambrelo::test::writeFile(dir / "exif6.bin", ambrelo::test::exifBlock(6, true));
    }

    void writeWithExif(const std::string& from, const std::string& to, unsigned orientation, bool gps) {
        const std::string jpeg = ambrelo::test::readFile(dir / from);
        ambrelo::test::writeFile(dir / to, ambrelo::test::withExif(jpeg, orientation, gps));
    }

    // The same picture in Display P3, the profile embedded, as iPhones write.
    void writeP3Copy(const std::string& from, const std::string& to) {
        VipsImage* in = vips_image_new_from_file((dir / from).c_str(), nullptr);
        ASSERT_NE(in, nullptr);
        VipsImage* p3 = nullptr;
        const int rc = vips_icc_transform(in, &p3, "p3", "input_profile", "srgb", nullptr);
        g_object_unref(in);
        ASSERT_EQ(rc, 0) << vips_error_buffer();
        const int saved = vips_jpegsave(p3, (dir / to).c_str(), "Q", 95, nullptr);
        g_object_unref(p3);
        ASSERT_EQ(saved, 0) << vips_error_buffer();
    }

    // Runs an encoder; `out` must then exist.
    void encode(const std::vector<std::string>& argv, const std::string& out) {
        std::string stdoutText;
        std::string stderrText;
        ASSERT_EQ(run(argv, stdoutText, stderrText), 0)
            << argv[0] << " failed (scripts/deps.sh test installs it): " << stderrText;
        ASSERT_FALSE(ambrelo::test::readFile(dir / out).empty()) << out;
    }
};

bool near(const std::vector<double>& a, const std::vector<double>& b, double tolerance) {
    if (a.size() < 3 || b.size() < 3) return false;
    for (std::size_t i = 0; i < 3; ++i) {
        if (std::fabs(a[i] - b[i]) > tolerance) return false;
    }
    return true;
}

}  // namespace

TEST_F(ModernFormats, CopiesAreUprightSrgbJpegsWithoutPosition) {
    struct Case {
        const char* name;
        std::vector<std::string> encoder;  // run in the test folder, {out} = name
    };
    const std::string d = dir.path() + "/";
    const Case cases[] = {
        // No turn at all.
        {"plain.heic", {"heif-enc", "-q", "92", d + "upright.jpg", "-o", d + "plain.heic"}},
        // Display P3 profile, and a turn told by EXIF alone (heif-enc copies
        // the camera's EXIF block without writing a rotation box).
        {"iphone.heic", {"heif-enc", "-q", "92", d + "turned_p3.jpg", "-o", d + "iphone.heic"}},
        {"photo.heif", {"heif-enc", "-q", "92", d + "turned.jpg", "-o", d + "photo.heif"}},
        // A rotation box and the EXIF orientation both: one quarter turn only.
        {"both.avif",
         {"avifenc", "-s", "8", "--min", "0", "--max", "10", "--irot", "3", "--exif", d + "exif6.bin",
          d + "stored.jpg", d + "both.avif"}},
        {"photo.webp", {"cwebp", "-quiet", "-q", "92", "-metadata", "exif", d + "turned.jpg", "-o", d + "photo.webp"}},
        {"photo.jxl", {"cjxl", "--quiet", d + "turned.jpg", d + "photo.jxl"}},
    };
    const ambrelo::Result<std::string> jpegCopy = photo2Web("upright.jpg");
    ASSERT_TRUE(jpegCopy);
    const ImageInfo reference = inspect(*jpegCopy);
    ASSERT_TRUE(reference.ok);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        encode(c.encoder, c.name);
        ambrelo::Result<std::string> copy = photo2Web(c.name);
        ASSERT_TRUE(copy) << copy.error().message;
        const ImageInfo info = inspect(*copy);
        ASSERT_TRUE(info.ok);
        EXPECT_EQ(info.loader, "jpegload");
        EXPECT_EQ(info.width, 1000);
        EXPECT_EQ(info.height, 1333);
        EXPECT_FALSE(info.hasGps);
        // Red left, blue right, and the colours of the same picture made as
        // a JPEG within a few units.
        EXPECT_GT(info.leftMean[0], info.leftMean[2] + 60);
        EXPECT_GT(info.rightMean[2], info.rightMean[0] + 60);
        EXPECT_TRUE(near(info.leftMean, reference.leftMean, 4.0))
            << info.leftMean[0] << "," << info.leftMean[1] << "," << info.leftMean[2] << " against "
            << reference.leftMean[0] << "," << reference.leftMean[1] << "," << reference.leftMean[2];
        EXPECT_TRUE(near(info.rightMean, reference.rightMean, 4.0))
            << info.rightMean[0] << "," << info.rightMean[1] << "," << info.rightMean[2] << " against "
            << reference.rightMean[0] << "," << reference.rightMean[1] << "," << reference.rightMean[2];
    }
}

// A name already marking a copy keeps its name, but never these formats:
// the recipient must be able to open the file.
TEST_F(ModernFormats, WebNamedSourcesStillGiveJpegCopies) {
    const std::string d = dir.path() + "/";
    encode({"heif-enc", "-q", "80", d + "upright.jpg", "-o", d + "IMG_web.HEIC"}, "IMG_web.HEIC");
    encode({"cwebp", "-quiet", d + "upright.jpg", "-o", d + "banner_web.webp"}, "banner_web.webp");
    for (const auto& [source, expected] : {std::pair{"IMG_web.HEIC", "IMG_web.jpg"},
                                           std::pair{"banner_web.webp", "banner_web.jpg"}}) {
        ambrelo::Result<std::string> copy = photo2Web(source);
        ASSERT_TRUE(copy) << source << ": " << copy.error().message;
        EXPECT_EQ(*copy, web + expected);
        EXPECT_EQ(inspect(*copy).loader, "jpegload") << source;
    }
}

TEST(HeifOrientation, ExifTagAndTransformBoxes) {
    const std::string exif = ambrelo::test::exifBlock(6, true);
    const auto* bytes = reinterpret_cast<const unsigned char*>(exif.data());
    EXPECT_EQ(ExifOrientation(bytes, exif.size()), 6);
    EXPECT_EQ(ExifOrientation(bytes + 6, exif.size() - 6), 6);  // without the prefix
    // Cut anywhere: the tag is read only when its whole entry is there (the
    // prefix, the header, the count, then the orientation's 12 bytes).
    for (std::size_t cut = 0; cut < exif.size(); ++cut) {
        EXPECT_EQ(ExifOrientation(bytes, cut), cut >= 6 + 8 + 2 + 12 ? 6 : 0) << cut;
    }

    // ftyp, then meta (full box) > iprp > ipco > irot.
    const std::string irot = std::string("\0\0\0\x09irot\x01", 9);
    const std::string ipco = std::string("\0\0\0\x11ipco", 8) + irot;
    const std::string iprp = std::string("\0\0\0\x19iprp", 8) + ipco;
    const std::string meta = std::string("\0\0\0\x25meta\0\0\0\0", 12) + iprp;
    const std::string file = std::string("\0\0\0\x10" "ftypheic\0\0\0\0", 16) + meta;
    const auto* heif = reinterpret_cast<const unsigned char*>(file.data());
    EXPECT_TRUE(HeifHasTransformBoxes(heif, file.size()));
    EXPECT_FALSE(HeifHasTransformBoxes(heif, file.size() - 1));  // the last box no longer fits
    std::string mirror = file;
    mirror.replace(mirror.find("irot"), 4, "imir");
    EXPECT_TRUE(HeifHasTransformBoxes(reinterpret_cast<const unsigned char*>(mirror.data()), mirror.size()));
    std::string other = file;
    other.replace(other.find("irot"), 4, "pixi");
    EXPECT_FALSE(HeifHasTransformBoxes(reinterpret_cast<const unsigned char*>(other.data()), other.size()));
}
