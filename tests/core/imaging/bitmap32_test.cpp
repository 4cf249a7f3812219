// cBitmap32: blank pictures, loads from bytes and resources, and the own
// device context the widget paints from.
#include <gtest/gtest.h>

#include <algorithm>

#include "core/imaging/bitmap32.h"
#include "imaging_test_support.h"

namespace ambrelo::imaging::test {
namespace {

// The PNG has an IHDR for 1×1, depth 8, colour type 0, and an IDAT holding one scanline: filter
// byte 0 followed by the sample.
std::vector<std::uint8_t> tinyGreyPng()
{
    // One 8-bit grey pixel of value 200.
    return makePng({{"IHDR", ihdr(1, 1, 8, 0)}, {"IDAT", zlibCompress({0, 200})}, {"IEND", {}}});
}

bool allZero(const cBitmap32& b)
{
    const std::uint8_t* p = b.BitsPointer();
    // scanWidth times Height covers every byte of the buffer, including any row padding.
    return std::all_of(p, p + std::size_t(b.scanWidth()) * b.Height(), [](std::uint8_t v) { return v == 0; });
}

void expectEmpty(const cBitmap32& b)
{
    // The state left after a refused init or a failed load. Its image type kNoPicture differs from
    // the kBlank of a newly built object.
    EXPECT_EQ(b.handle(), nullptr);
    EXPECT_EQ(b.BitsPointer(), nullptr);
    EXPECT_EQ(b.Width(), 0);
    EXPECT_EQ(b.Height(), 0);
    EXPECT_FALSE(b.Alpha());
    EXPECT_EQ(b.ImageType(), cBitmap32::kNoPicture);
}

TEST(Bitmap32, NewObjectIsEmptyWithImageTypeZero)
{
    cBitmap32 b;
    EXPECT_EQ(b.handle(), nullptr);
    EXPECT_EQ(b.ImageType(), cBitmap32::kBlank);
    EXPECT_FALSE(b.Alpha());
    // A new object starts with both alpha-blend flags set and high-quality interpolation off.
    EXPECT_EQ(b.SystemFlags(), cBitmap32::kUseAlphaBlend | cBitmap32::kHasAlphaBlend);
    EXPECT_FALSE(b.HighQualityInterpolation());
}

TEST(Bitmap32, InitBlankMakesAnAllZeroBottomUpPicture)
{
    cBitmap32 b;
    ASSERT_TRUE(b.InitBlank(10, -5));
    EXPECT_EQ(b.Width(), 10);
    // A negative height is accepted and reported as its magnitude, 5. scanWidth is 10 pixels × 4
    // bytes = 40.
    EXPECT_EQ(b.Height(), 5);
    EXPECT_EQ(b.scanWidth(), 40);
    EXPECT_TRUE(b.Alpha());
    EXPECT_EQ(b.ImageType(), cBitmap32::kBlank);
    // The handle's bits and BitsPointer refer to the same memory.
    EXPECT_EQ(b.handle()->bits, b.BitsPointer());
    EXPECT_TRUE(allZero(b));
}

TEST(Bitmap32, InitBlankRefusesBadSizesAndLeavesTheObjectEmpty)
{
    // 46341 × 46341 = 2147488281, which exceeds INT_MAX (2147483647), so the pixel count overflows
    // an int. INT_MIN has no positive counterpart to negate to.
    const std::pair<int, int> bad[] = {{10, 0}, {-1, 5}, {0, 5}, {46341, 46341}, {1, INT_MIN}};
    for (auto [w, h] : bad) {
        cBitmap32 b;
        // The object first holds a 3×3 picture, so the check below shows that a refused size
        // empties it rather than leaving the old picture.
        ASSERT_TRUE(b.InitBlank(3, 3));
        EXPECT_FALSE(b.InitBlank(w, h)) << w << " x " << h;
        expectEmpty(b);
    }
}

TEST(Bitmap32, LoadFromBytesNeedsAtLeast57Bytes)
{
    std::vector<std::uint8_t> png = tinyGreyPng();
    ASSERT_GE(png.size(), 57u);

    cBitmap32 b;
    ASSERT_TRUE(b.InitBlank(2, 2));
    // 56 bytes: refused before any reader runs, so the picture stays.
    EXPECT_FALSE(b.LoadFromBytes(png, 0, 0, 0, 56));
    EXPECT_EQ(b.Width(), 2);
    // 57 bytes: the PNG reader is tried (and fails on the cut data), which empties the object.
    EXPECT_FALSE(b.LoadFromBytes(png, 0, 0, 0, 57));
    expectEmpty(b);
}

TEST(Bitmap32, LoadFromBytesReadsTheViewItIsGiven)
{
    const std::vector<std::uint8_t> png = tinyGreyPng();
    std::vector<std::uint8_t> list(7 + png.size(), 0xee);
    std::copy(png.begin(), png.end(), list.begin() + 7);

    cBitmap32 b;
    // The PNG starts after 7 filler bytes, so offset 7 is its first byte.
    ASSERT_TRUE(b.LoadFromBytes(list, 0, 0, 7, 0));  // length 0: to the end
    EXPECT_EQ(b.Width(), 1);
    EXPECT_EQ(b.ImageType(), cBitmap32::kPng);
    EXPECT_FALSE(b.Alpha());
    // Grey 200 becomes B = G = R = 200 with alpha 255, and Alpha() is false because no pixel is
    // translucent.
    EXPECT_EQ(pixelAt(b.BitsPointer(), 1, 1, 0, 0), (Bgra{200, 200, 200, 255}));
    // Original bytes are kept only when the last argument asks for them.
    EXPECT_TRUE(b.OriginalBytes().empty());

    list.push_back(0);
    ASSERT_TRUE(b.LoadFromBytes(list, 0, 0, 7, png.size(), true));
    // The kept bytes are the whole vector passed in, filler and trailing byte included, not just
    // the view that was decoded.
    EXPECT_EQ(b.OriginalBytes(), list);

    // Offset 7 plus the full vector length runs past the end, and so does an offset beyond the
    // size; both are refused.
    EXPECT_FALSE(b.LoadFromBytes(list, 0, 0, 7, list.size()));  // past the end
    EXPECT_FALSE(b.LoadFromBytes(list, 0, 0, list.size() + 1, 0));
    EXPECT_FALSE(b.LoadFromBytes({}));
}

TEST(Bitmap32, FailedLoadEmptiesAnObjectThatHeldAPicture)
{
    std::vector<std::uint8_t> broken = tinyGreyPng();
    broken[20] ^= 0x40;  // inside IHDR: its CRC no longer matches
    std::vector<std::uint8_t> notPng(100, 'A');

    for (const auto* data : {&broken, &notPng}) {
        cBitmap32 b;
        ASSERT_TRUE(b.LoadFromBytes(tinyGreyPng()));
        EXPECT_FALSE(b.LoadFromBytes(*data));
        expectEmpty(b);
    }
}

TEST(Bitmap32, LoadsSkinFromTheProgramResources)
{
    cBitmap32 b;
    b.KeepOwnDC(true);
    ASSERT_TRUE(b.LoadFromResource(101, "CUSTOM"));
    EXPECT_EQ(b.Width(), 500);
    EXPECT_EQ(b.Height(), 700);
    EXPECT_EQ(b.ImageType(), cBitmap32::kPng);
    EXPECT_TRUE(b.Alpha());
    // With KeepOwnDC set, selecting returns the object's own context with its bitmap selected.
    DeviceContext* dc = b.SelectIntoDC(true);
    ASSERT_NE(dc, nullptr);
    EXPECT_EQ(dc->CurrentBitmap(), b.handle());
}

TEST(Bitmap32, ResourceLookUpByNumberAndTypeIgnoringCase)
{
    cBitmap32 b;
    EXPECT_TRUE(b.LoadFromResource(102, "custom"));
    EXPECT_EQ(b.Width(), 32);
    EXPECT_FALSE(b.LoadFromResource(103, "CUSTOM"));  // found, but not a picture
    expectEmpty(b);
    EXPECT_FALSE(b.LoadFromResource(104, "CUSTOM"));
    EXPECT_FALSE(b.LoadFromResource(101, "PNG"));
    // FindResource still finds 103 under a differently cased type name, so the failed load above
    // failed in decoding, not in lookup.
    EXPECT_TRUE(FindResource(103, "Custom").has_value());

    const ResourceModule empty{"empty", {}};
    // Passing a module with no resources replaces the default lookup, so nothing is found.
    EXPECT_FALSE(FindResource(101, "CUSTOM", &empty).has_value());
    EXPECT_FALSE(b.LoadFromResource(101, "CUSTOM", &empty));
}

// A context factory that counts what the bitmap asks of it.
struct CountingFactory : DeviceContextFactory {
    int created = 0;
    // Each context created is counted, so tests can show when the bitmap makes a new one.
    std::unique_ptr<DeviceContext> CreateCompatibleDC() override
    {
        ++created;
        return std::make_unique<MemoryDeviceContext>();
    }
};

TEST(Bitmap32, SelectIntoDCKeepsOneContextWithThePictureSelected)
{
    auto factory = std::make_shared<CountingFactory>();
    cBitmap32 b(factory);
    // With no picture there is nothing to select, so no context is returned and the factory is
    // never called.
    EXPECT_EQ(b.SelectIntoDC(true), nullptr);  // empty
    EXPECT_EQ(factory->created, 0);

    ASSERT_TRUE(b.InitBlank(4, 4));
    DeviceContext* first = b.SelectIntoDC(true);
    ASSERT_NE(first, nullptr);
    // A second select returns the same context, and the factory count stays at 1.
    EXPECT_EQ(b.SelectIntoDC(true), first);
    EXPECT_EQ(first->CurrentBitmap(), b.handle());
    EXPECT_EQ(factory->created, 1);

    // Without KeepOwnDC, deselecting drops the context.
    EXPECT_EQ(b.SelectIntoDC(false), nullptr);
    EXPECT_EQ(b.OwnDC(), nullptr);

    // With it, the context stays, and only the selection is undone.
    b.KeepOwnDC(true);
    EXPECT_NE(b.OwnDC(), nullptr);  // made at once over an existing picture
    DeviceContext* kept = b.SelectIntoDC(true);
    b.SelectIntoDC(false);
    EXPECT_EQ(b.OwnDC(), kept);
    // Deselecting a kept context leaves it with no bitmap selected.
    EXPECT_EQ(kept->CurrentBitmap(), nullptr);

    b.KeepOwnDC(false);
    // Turning KeepOwnDC off drops the kept context at once.
    EXPECT_EQ(b.OwnDC(), nullptr);
}

TEST(Bitmap32, KeepOwnDCBeforeAPictureMakesTheContextWithIt)
{
    auto factory = std::make_shared<CountingFactory>();
    cBitmap32 b(factory);
    b.KeepOwnDC(true);
    EXPECT_EQ(factory->created, 0);
    ASSERT_TRUE(b.InitBlank(2, 2));
    EXPECT_NE(b.OwnDC(), nullptr);
    // ReleaseDIB empties the picture and drops the context, but the KeepOwnDC setting stays on, so
    // the next picture gets a context again.
    b.ReleaseDIB();
    expectEmpty(b);
    EXPECT_EQ(b.OwnDC(), nullptr);
    EXPECT_TRUE(b.KeepOwnDC());
}

}  // namespace
}  // namespace ambrelo::imaging::test
