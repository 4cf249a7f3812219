/*
 * Decides which kind of preview an attachment gets from its lower-case extension, and builds that
 * preview for the send box. GetThumbnail refuses a box without area, then loads the file with a
 * fresh ImageEngine in strict mode. It computes the target size with FitInBox from the size the
 * engine reports, resamples, and returns the pixels. A failure at any of these three engine steps
 * is translated by fromEngine into a ThumbnailError, and its French message comes from
 * ThumbnailMessage.
 */
#include "core/convert/thumbnail.h"

#include <algorithm>
#include <array>

namespace ambrelo::convert {

namespace {

// Shown as their embedded thumbnail.
constexpr std::array<std::string_view, 29> kThumbnailGroup = {
    "psd", "mng", "jng", "orf", "cr2", "nef", "crw", "mrw", "raf", "erf",
    "3fr", "dcr", "raw", "dng", "pef", "x3f", "arw", "sr2", "mef", "prf",
    "j2k", "j2c", "pcx", "wmf", "wbmp", "tga", "pgx", "ras", "pnm"};

// Shown as the picture itself.
constexpr std::array<std::string_view, 11> kPictureGroup = {
    "bmp", "gif", "png", "jpg", "ico", "tif", "heic", "heif", "avif", "webp", "jxl"};

template <std::size_t N>
bool contains(const std::array<std::string_view, N>& group, std::string_view ext) {
    // The comparison is exact, so an upper-case extension matches neither group and gets no
    // preview.
    return std::find(group.begin(), group.end(), ext) != group.end();
}

ThumbnailError fromEngine(int code) {
    switch (code) {
    // A missing file and a failed read share one code; any engine code not listed here becomes
    // kThumbnailUnreadable.
    case kEngineFileMissing:
    case kEngineReadFailed: return kThumbnailMissing;
    case kEngineFileEmpty: return kThumbnailEmpty;
    case kEngineFileTooLarge: return kThumbnailFileTooLarge;
    case kEngineImageTooLarge: return kThumbnailImageTooLarge;
    default: return kThumbnailUnreadable;
    }
}

Error thumbnailError(ThumbnailError code) { return makeError(code, ThumbnailMessage(code)); }

}  // namespace

PreviewKind PreviewKindOf(std::string_view lowerExt) {
    // The two groups share no entry, so the order of these tests does not change any result.
    if (contains(kThumbnailGroup, lowerExt)) return PreviewKind::EmbeddedThumbnail;
    if (contains(kPictureGroup, lowerExt)) return PreviewKind::Picture;
    return PreviewKind::None;
}

const char* ThumbnailMessage(ThumbnailError code) {
    switch (code) {
    case kThumbnailMissing: return "Ce fichier est introuvable : il a été déplacé, renommé ou supprimé.";
    case kThumbnailEmpty: return "Ce fichier est vide.";
    case kThumbnailFileTooLarge: return "Ce fichier est trop gros pour être affiché (plus de 1 Go).";
    case kThumbnailImageTooLarge:
        return "Cette image est trop grande pour être affichée (plus de 268 millions de pixels).";
    case kThumbnailUnreadable:
        return "Cette image ne peut pas être affichée : le fichier est endommagé, incomplet ou n'est pas "
               "une image.";
    case kThumbnailBadBox: return "La zone d'aperçu est trop petite.";
    }
    // Reached only for a value outside the enum, such as an int cast to ThumbnailError; it gives
    // an empty message.
    return "";
}

std::pair<int, int> FitInBox(int width, int height, int maxWidth, int maxHeight) {
    // There is no enlargement: a picture that already fits keeps its size, however small.
    if (width <= maxWidth && height <= maxHeight) return {width, height};
    // The side that limits the scale takes the box's size exactly; the other
    // follows, rounded, at least one pixel.
    const long long w = width, h = height;
    // Compares the aspect ratios without dividing; the products are long long so they cannot
    // overflow int. Adding w before dividing by 2w rounds half up. For 4000x3000 into 200x200:
    // 800000 >= 600000, so the result is {200, 1204000/8000 = 150}.
    if (w * maxHeight >= h * maxWidth) {
        return {maxWidth, static_cast<int>(std::max(1LL, (2 * h * maxWidth + w) / (2 * w)))};
    }
    return {static_cast<int>(std::max(1LL, (2 * w * maxHeight + h) / (2 * h))), maxHeight};
}

Result<Thumbnail> GetThumbnail(const std::string& path, int maxWidth, int maxHeight) {
    // The box is checked before any engine is made, so a bad box never touches the file.
    if (maxWidth <= 0 || maxHeight <= 0) return thumbnailError(kThumbnailBadBox);
    ImageEngine engine;
    SetImageEngine(engine);
    engine.SetParameter("GetThumbnail", "1");
    // A grey half picture would hide that the file is incomplete.
    engine.SetStrictDecoding(true);
    if (Result<void> loaded = engine.Load(path); !loaded) return thumbnailError(fromEngine(loaded.error().code));
    const auto [width, height] = FitInBox(engine.Width(), engine.Height(), maxWidth, maxHeight);
    if (Result<void> scaled = engine.Resample(width, height); !scaled) {
        return thumbnailError(fromEngine(scaled.error().code));
    }
    Result<Thumbnail> pixels = engine.GetPixels();
    if (!pixels) return thumbnailError(fromEngine(pixels.error().code));
    return pixels;
}

}  // namespace ambrelo::convert
