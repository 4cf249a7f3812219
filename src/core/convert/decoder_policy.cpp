#include "core/convert/decoder_policy.h"

#include <vips/vips.h>

#include <array>
#include <initializer_list>

#include "core/app/paths.h"
#include "core/convert/format_filter.h"

namespace ambrelo::convert {

namespace {

// A format family: the libvips loaders that read it (by the word their
// class names share) and the ImageMagick coder, if it is read that way.
struct Family {
    std::initializer_list<std::string_view> extensions;
    std::initializer_list<std::string_view> vipsLoaders;
    std::string_view magickCoder;
};

// Camera raw goes to LibRaw; a file under a raw name that LibRaw refuses may
// still be the TIFF or JPEG some cameras write under such names.
// JPEG, PNG, GIF and WebP are so often saved under one another's names
// (a screenshot saved as .jpg, a download renamed) that they stay one
// family: their decoders are libvips's trusted ones, and what each needs in
// memory is known from its header.
const std::array kFamilies{
    Family{{"jpg", "png", "gif", "webp"}, {"jpeg", "png", "nsgif", "webp"}, {}},
    Family{{"tif"}, {"tiff"}, {}},
    Family{{"j2k", "j2c"}, {"jp2k"}, {}},
    Family{{"pnm"}, {"ppm"}, "PNM"},
    Family{{"heic", "heif", "avif"}, {"heif"}, {}},
    Family{{"jxl"}, {"jxl"}, {}},
    Family{{"bmp"}, {}, "BMP"},
    Family{{"ico"}, {}, "ICO"},
    Family{{"psd"}, {}, "PSD"},
    Family{{"mng"}, {}, "MNG"},
    Family{{"jng"}, {}, "JNG"},
    Family{{"pcx"}, {}, "PCX"},
    Family{{"wmf"}, {}, "WMF"},
    Family{{"wbmp"}, {}, "WBMP"},
    Family{{"tga"}, {}, "TGA"},
    Family{{"pgx"}, {}, "PGX"},
    Family{{"ras"}, {}, "SUN"},
};
const Family kCameraRawFamily{{}, {"tiff", "jpeg"}, {}};

// The loaders the families above use, as libvips names their base classes.
constexpr std::array<const char*, 10> kNeededLoaders = {
    "VipsForeignLoadJpeg", "VipsForeignLoadPng",  "VipsForeignLoadNsgif", "VipsForeignLoadTiff",
    "VipsForeignLoadJp2k", "VipsForeignLoadPpm",  "VipsForeignLoadHeif",  "VipsForeignLoadWebp",
    "VipsForeignLoadJxl",  "VipsForeignLoadMagick"};

const Family* familyOf(std::string_view lowerExt) {
    if (IsCameraRaw(lowerExt)) return &kCameraRawFamily;
    for (const Family& family : kFamilies) {
        for (std::string_view ext : family.extensions) {
            if (ext == lowerExt) return &family;
        }
    }
    return nullptr;
}

}  // namespace

bool IsLoaderAllowed(std::string_view lowerExt, std::string_view loaderName) {
    const Family* family = familyOf(lowerExt);
    if (!family) return false;
    const std::string loader = app::lowerAscii(loaderName);
    const std::string_view prefix = "vipsforeignload";
    if (!loader.starts_with(prefix)) return false;
    const std::string_view rest = std::string_view(loader).substr(prefix.size());
    for (std::string_view word : family->vipsLoaders) {
        // "png" matches VipsForeignLoadPngSource, never a longer name that
        // merely starts the same way.
        if (!rest.starts_with(word)) continue;
        const std::string_view tail = rest.substr(word.size());
        if (tail.empty() || tail == "source" || tail == "file" || tail == "buffer") return true;
    }
    return false;
}

std::string_view MagickCoderOf(std::string_view lowerExt) {
    const Family* family = familyOf(lowerExt);
    return family ? family->magickCoder : std::string_view();
}

void BlockUnneededLoaders() {
    // Blocking a class blocks its subclasses; unblocking does the same.
    vips_operation_block_set("VipsForeignLoad", TRUE);
    for (const char* loader : kNeededLoaders) vips_operation_block_set(loader, FALSE);
}

}  // namespace ambrelo::convert
