#pragma once

#include <string>
#include <string_view>
#include <utility>

#include "core/app/app_state.h"
#include "core/convert/copy_maker.h"
#include "core/convert/name_claim.h"
#include "core/result.h"

namespace ambrelo::convert {

class ImageEngine;

inline constexpr std::string_view kWebMarker = "_web";
inline constexpr std::string_view kWebSuffix = "_web.jpg";
inline constexpr int kScaleThreshold = 1000;
// The warning a copy of a file cut short carries.
inline constexpr std::string_view kIncompletePhotoWarning =
    "photo incomplète : le fichier est tronqué, le bas de l'image manque dans la copie";
// The longest side a JPEG file may have (libjpeg's limit).
inline constexpr int kMaxJpegSide = 65500;

// Size of the web copy of a w x h image: when both sides are at least 1000,
// the shorter side becomes 1000 and the longer keeps the aspect (rounded);
// smaller images keep their size. A side still longer than JPEG allows then
// goes to kMaxJpegSide, the other following the aspect.
std::pair<int, int> WebCopySize(int width, int height);

// "IMG_0012.JPG" -> "IMG_0012_web.jpg": every "." + extension (as written,
// exact case) becomes "_web.jpg". A name already holding "_web" is kept, and
// so is its format, except for the formats copied only as JPEG
// (IsCopiedAsJpegOnly): "IMG_web.heic" -> "IMG_web.jpg".
std::string WebCopyBaseName(std::string_view mFileName, std::string_view MonExtNoLCase);

// The name tried at `attempt`: 0 the base name, 1 "Copie de " + base,
// k >= 2 "Copie(k) de " + base.
std::string CandidateName(std::string_view baseName, int attempt);

// A copy written in full to a hidden temporary file of the web folder,
// waiting to be given its name.
struct StagedCopy {
    std::string baseName;
    TempFile file;
    std::string warning{};  // PreparedCopy::warning
};

// Writes the copy's bytes to a temporary file in mDir (safe on any thread).
Result<StagedCopy> StageWebCopy(const std::string& mDir, const PreparedCopy& copy);

// Gives a staged copy the first free candidate name in mDir; returns the
// copy's full path.
Result<std::string> ClaimWebCopyName(const std::string& mDir, StagedCopy& staged);

// Writes `copy` into `mDir` under the first free candidate name and returns
// its full path. The bytes go to a temporary file first; the name is then
// claimed atomically, so an existing file (even one created a moment ago by
// someone else) is never replaced and no half-written copy ever carries the
// name.
Result<std::string> SaveWebCopy(const std::string& mDir, const PreparedCopy& copy);

// Load, measure, scale when both sides reach 1000, encode: everything but
// the naming. `engine` must have been prepared with SetImageEngine.
Result<PreparedCopy> PrepareWebCopy(ImageEngine& engine, const std::string& mChemin,
                                    const std::string& mFileName,
                                    const std::string& MonExtNoLCase);

// The part of PrepareWebCopy after the load: scale and encode the engine's
// current image as `baseName` asks, then release it.
Result<PreparedCopy> EncodeWebCopy(ImageEngine& engine, std::string baseName);

// One web copy: prepare, save under a free name in mDir, and append the
// copy's path to TabAttach and TabWebCopies. A source that cannot be read or
// a copy that cannot be written adds nothing and returns the error.
// `MonExt` (lower-cased extension) is accepted for symmetry with the batch.
Result<std::string> Photo2Web(app::AppState& state, ImageEngine& engine, const std::string& mDir,
                              const std::string& mChemin, const std::string& mFileName,
                              const std::string& MonExtNoLCase, const std::string& MonExt);

// The real CopyMaker: a fresh prepared ImageEngine per file.
class EngineCopyMaker : public CopyMaker {
public:
    Result<PreparedCopy> prepare(const std::string& sourcePath, const std::string& fileName,
                                 const std::string& extAsWritten) override;
    void threadFinished() override;
};

}  // namespace ambrelo::convert
