#include "core/convert/stream_end.h"

#include <gtest/gtest.h>

#include <string>

#include "test_support.h"

using ambrelo::convert::StreamEndsEarly;
using ambrelo::test::makeImage;
using ambrelo::test::TempDir;

namespace {

bool endsEarly(const std::string& bytes) {
    return StreamEndsEarly(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
}

}  // namespace

// Cut anywhere before its end-of-image marker, a baseline or progressive
// JPEG ends early; whole, or followed by a trailer, it does not. An embedded
// EXIF thumbnail holds an end-of-image marker of its own, which must not
// count.
TEST(StreamEndsEarly, CutShortJpeg) {
    TempDir dir;
    makeImage(dir / "base.jpg", 120, 90, "gradient:red-blue");
    makeImage(dir / "prog.jpg", 120, 90, "gradient:red-blue", {"-interlace", "JPEG"});
    makeImage(dir / "thumb.jpg", 64, 48, "gradient:green-yellow");
    const std::string thumb = ambrelo::test::readFile(dir / "thumb.jpg");
    for (const char* name : {"base.jpg", "prog.jpg"}) {
        const std::string whole = ambrelo::test::readFile(dir / name);
        ASSERT_GT(whole.size(), 200U);
        EXPECT_FALSE(endsEarly(whole)) << name;
        EXPECT_FALSE(endsEarly(whole + "camera trailer \xFF\xD8 junk")) << name;
        for (std::size_t cut : {whole.size() - 2, whole.size() - 1, whole.size() / 2, whole.size() * 3 / 4,
                                std::size_t(3), std::size_t(20)}) {
            EXPECT_TRUE(endsEarly(whole.substr(0, cut))) << name << " cut at " << cut;
        }
        // An APP1 segment holding a whole JPEG (as an EXIF thumbnail does).
        const std::size_t length = thumb.size() + 2;
        const std::string app1 = std::string("\xFF\xE1") + char(length >> 8) + char(length & 0xFF) + thumb;
        const std::string withThumb = whole.substr(0, 2) + app1 + whole.substr(2);
        EXPECT_FALSE(endsEarly(withThumb)) << name;
        EXPECT_TRUE(endsEarly(withThumb.substr(0, withThumb.size() / 2 + app1.size()))) << name;
    }
    for (const std::string& other : {std::string(), std::string("\xFF"), std::string("BM\x36\x00"),
                                     std::string("\xFF\xD8\x00\x10", 4)}) {
        EXPECT_FALSE(endsEarly(other)) << other.size() << " bytes";
    }
}

// PNG and GIF, whole, cut before their end marker, or followed by a trailer.
TEST(StreamEndsEarly, CutShortPngAndGif) {
    TempDir dir;
    makeImage(dir / "a.png", 120, 90, "gradient:red-blue");
    makeImage(dir / "b.gif", 120, 90, "gradient:red-blue");
    makeImage(dir / "c.gif", 120, 90, "gradient:red-blue", {"-comment", "an extension block"});
    for (const char* name : {"a.png", "b.gif", "c.gif"}) {
        const std::string whole = ambrelo::test::readFile(dir / name);
        ASSERT_GT(whole.size(), 100U);
        EXPECT_FALSE(endsEarly(whole)) << name;
        EXPECT_FALSE(endsEarly(whole + "trailer")) << name;
        for (std::size_t cut : {std::size_t(9), std::size_t(30), whole.size() / 2, whole.size() * 3 / 4}) {
            EXPECT_TRUE(endsEarly(whole.substr(0, cut))) << name << " cut at " << cut;
        }
    }
}
