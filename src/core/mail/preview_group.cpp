/*
 * Sorts an attachment path into a preview group by looking up its extension, taken without the
 * dot, in two fixed lists.
 */
#include "core/mail/preview_group.h"

#include <array>
#include <string>

#include "core/app/paths.h"

namespace ambrelo::mail {
namespace {

constexpr std::array<std::string_view, 29> kThumbnailGroup{
    "psd", "mng", "jng", "orf", "cr2", "nef", "crw", "mrw", "raf", "erf", "3fr", "dcr", "raw", "dng", "pef",
    "x3f", "arw", "sr2", "mef", "prf", "j2k", "j2c", "pcx", "wmf", "wbmp", "tga", "pgx", "ras", "pnm"};

// The design's six picture formats, and the modern ones the batch accepts.
constexpr std::array<std::string_view, 11> kPictureGroup{"bmp", "gif", "png", "jpg", "ico", "tif",
                                                         "heic", "heif", "avif", "webp", "jxl"};

template <std::size_t N>
bool contains(const std::array<std::string_view, N>& list, const std::string& extension)
{
    // Linear scan with exact comparison against the extension exactly as GetExtension returned it.
    for (std::string_view item : list) {
        if (item == extension) return true;
    }
    return false;
}

}  // namespace

PreviewGroup previewGroupOf(std::string_view path)
{
    const std::string extension = app::GetExtension(path, false);
    // The thumbnail list is checked first. An extension found in neither list, or a path with no
    // extension, gives None.
    if (contains(kThumbnailGroup, extension)) return PreviewGroup::Thumbnail;
    if (contains(kPictureGroup, extension)) return PreviewGroup::Picture;
    return PreviewGroup::None;
}

}  // namespace ambrelo::mail
