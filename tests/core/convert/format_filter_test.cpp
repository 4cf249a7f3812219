/*
 * Checks the extension table's three lookups: whether an extension is known at all, which known
 * extensions are camera raw, and which are always copied as JPEG.
 */
#include <gtest/gtest.h>

#include "core/convert/format_filter.h"

using namespace ambrelo::convert;

TEST(FormatFilter, AcceptsEveryTableEntryAndNothingElse) {
    for (std::string_view ext : kFormatTable) EXPECT_TRUE(IsKnownFormat(ext)) << ext;
    // Matching is exact and case-sensitive: upper case, prefixes, near misses and longer spellings
    // such as jpeg or avifs are all refused.
    for (std::string_view ext : {"jpeg", "tiff", "txt", "", "JPG", "jp", "wbm", "hei", "jxr", "avifs"}) {
        EXPECT_FALSE(IsKnownFormat(ext)) << ext;
    }
}

TEST(FormatFilter, CameraRawAreTheRawEntriesOfTheTable) {
    for (std::string_view ext : {"cr2", "nef", "dng", "raw", "3fr", "x3f", "prf"}) {
        EXPECT_TRUE(IsCameraRaw(ext)) << ext;
        EXPECT_TRUE(IsKnownFormat(ext)) << ext;
    }
    for (std::string_view ext : {"jpg", "png", "tif", "psd", "j2k", "pnm"}) EXPECT_FALSE(IsCameraRaw(ext)) << ext;
}

TEST(FormatFilter, TodaysFormatsAreKnownAndAlwaysCopiedAsJpeg) {
    for (std::string_view ext : {"heic", "heif", "avif", "webp", "jxl"}) {
        EXPECT_TRUE(IsKnownFormat(ext)) << ext;
        EXPECT_TRUE(IsCopiedAsJpegOnly(ext)) << ext;
    }
    // Neither the older formats nor camera raw are forced to JPEG by this rule.
    for (std::string_view ext : {"png", "jpg", "tif", "gif", "cr2"}) EXPECT_FALSE(IsCopiedAsJpegOnly(ext)) << ext;
}
