#pragma once

#include <string>
#include <string_view>
#include <utility>

#include "core/convert/image_engine.h"
#include "core/result.h"

namespace ambrelo::convert {

// What the send box's preview shows for an attachment, by lower-case
// extension: the picture's embedded thumbnail (camera raw and the rarer
// formats), the picture itself (the common formats, the modern ones
// included), or nothing (any other file: the preview slides away).
enum class PreviewKind { None, EmbeddedThumbnail, Picture };
PreviewKind PreviewKindOf(std::string_view lowerExt);

// 8-bit sRGB pixels, upright, no larger than the box asked for.
using Thumbnail = PixelBuffer;

// Why a preview could not be made; each code has a French message that the
// window shows as it stands.
enum ThumbnailError {
    kThumbnailMissing = 1,       // the file vanished or cannot be opened
    kThumbnailEmpty = 2,         // 0 bytes
    kThumbnailFileTooLarge = 3,  // over kMaxSourceBytes
    kThumbnailImageTooLarge = 4, // over kMaxImagePixels
    kThumbnailUnreadable = 5,    // not a picture, mislabelled, truncated or damaged
    kThumbnailBadBox = 6,        // a box without area
};
const char* ThumbnailMessage(ThumbnailError code);

// The picture at `path` scaled down (never up) to fit maxWidth x maxHeight,
// its aspect kept. Camera raw files give the preview the camera stored in
// them (developed at half size when there is none); every other format is
// decoded by the conversion's own loaders, shrunk while decoding where the
// format allows, turned upright and converted to sRGB. The conversion's
// limits apply: files over 1 GiB and images over 2^28 pixels are refused.
//
// Thread contract: blocks for as long as the decoding takes (a few tens of
// milliseconds for a large JPEG, more for a raw file without preview), so
// call it on a worker thread, never on the user-interface thread. Calls on
// several threads at once are independent: each uses its own engine and no
// lock is held while decoding. A thread that has called it should call
// ImageEngine::ThreadFinished() before it ends. Cancelling or superseding a
// request is the caller's business: drop the result that is no longer
// wanted.
Result<Thumbnail> GetThumbnail(const std::string& path, int maxWidth, int maxHeight);

// The size that fits width x height into the box without enlarging it.
std::pair<int, int> FitInBox(int width, int height, int maxWidth, int maxHeight);

}  // namespace ambrelo::convert
