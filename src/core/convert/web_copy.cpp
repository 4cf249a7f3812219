/*
 * Makes and stores the web copy of a photo. WebCopySize picks the size, WebCopyBaseName and
 * CandidateName derive the names, and EncodeWebCopy scales and encodes the image the engine has
 * loaded. Preparing and saving are separate calls: PrepareWebCopy returns bytes with no name
 * claimed yet. StageWebCopy then writes them to a temporary file, and ClaimWebCopyName moves that
 * file to the first free candidate name. Photo2Web runs the whole chain and records the saved path
 * in the application state.
 */
#include "core/convert/web_copy.h"

#include <algorithm>

#include "core/app/paths.h"
#include "core/convert/format_filter.h"
#include "core/convert/image_engine.h"
#include "core/convert/name_claim.h"

namespace ambrelo::convert {

namespace {

// round(side * target / otherSide), at least one pixel.
int scaledSide(long long side, long long target, long long otherSide) {
    // Adding otherSide before dividing by twice it rounds half up: side 4000, target 1000,
    // otherSide 3000 gives 8003000/6000 = 1333.
    return static_cast<int>(std::max(1LL, (2 * side * target + otherSide) / (2 * otherSide)));
}

// A panorama too long for JPEG: its long side goes to the format's limit.
std::pair<int, int> withinJpegLimit(int width, int height) {
    // Width wins ties, so a square over the limit is scaled by its width.
    if (width > kMaxJpegSide && width >= height) {
        return {kMaxJpegSide, scaledSide(height, kMaxJpegSide, width)};
    }
    if (height > kMaxJpegSide) return {scaledSide(width, kMaxJpegSide, height), kMaxJpegSide};
    return {width, height};
}

}  // namespace

std::pair<int, int> WebCopySize(int width, int height) {
    // When either side is under 1000 there is no scaling, only the JPEG limit: 800x5000 stays
    // 800x5000.
    if (width < kScaleThreshold || height < kScaleThreshold) return withinJpegLimit(width, height);
    // Landscape: the height becomes 1000, so 4000x3000 gives 1333x1000. Portrait and square images
    // take the next line, so a square becomes 1000x1000.
    if (width > height) return withinJpegLimit(scaledSide(width, kScaleThreshold, height), kScaleThreshold);
    return withinJpegLimit(kScaleThreshold, scaledSide(height, kScaleThreshold, width));
}

namespace {

// "IMG_web.HEIC" -> "IMG_web.jpg": the name already marks a copy, only the
// format changes.
std::string withJpegExtension(std::string name, std::string_view extAsWritten) {
    // The extension is matched as written, case included.
    std::string dotExt(1, '.');
    dotExt.append(extAsWritten);
    // The name must be longer than the extension, so a name that is only ".heic" keeps it and gets
    // ".jpg" appended.
    if (name.size() > dotExt.size() && name.ends_with(dotExt)) name.resize(name.size() - dotExt.size());
    return name + ".jpg";
}

}  // namespace

std::string WebCopyBaseName(std::string_view mFileName, std::string_view MonExtNoLCase) {
    std::string name(mFileName);
    // A name already marked is not marked again; only a format copied as JPEG has its extension
    // changed.
    if (name.find(kWebMarker) != std::string::npos) {
        if (IsCopiedAsJpegOnly(app::lowerAscii(MonExtNoLCase))) return withJpegExtension(name, MonExtNoLCase);
        return name;
    }
    std::string dotExt(1, '.');
    dotExt.append(MonExtNoLCase);
    std::string out;
    std::size_t start = 0;
    // Every occurrence is replaced, not only the last: "a.JPG.JPG" gives "a_web.jpg_web.jpg". A
    // name without the extension comes back unchanged.
    for (std::size_t at = name.find(dotExt); at != std::string::npos; at = name.find(dotExt, start)) {
        out.append(name, start, at - start);
        out += kWebSuffix;
        start = at + dotExt.size();
    }
    out.append(name, start, std::string::npos);
    return out;
}

std::string CandidateName(std::string_view baseName, int attempt) {
    std::string name;
    // Attempt 0, and any negative attempt, gives the bare base name.
    if (attempt == 1) name.append("Copie de ");
    if (attempt >= 2) name.append("Copie(").append(std::to_string(attempt)).append(") de ");
    name.append(baseName);
    return name;
}

Result<StagedCopy> StageWebCopy(const std::string& mDir, const PreparedCopy& copy) {
    Result<TempFile> temp = TempFile::write(mDir, copy.bytes);
    if (!temp) return temp.error();
    return StagedCopy{copy.baseName, std::move(*temp), copy.warning};
}

Result<std::string> ClaimWebCopyName(const std::string& mDir, StagedCopy& staged) {
    // Candidates are tried in order from attempt 0. Any outcome other than Moved or Failed (a name
    // already taken) moves on to the next one.
    for (int attempt = 0; attempt < kMaxNameAttempts; ++attempt) {
        // mDir is joined by plain concatenation, so it must end with a separator.
        const std::string target = mDir + CandidateName(staged.baseName, attempt);
        const ClaimResult claimed = staged.file.moveTo(target);
        if (claimed == ClaimResult::Moved) return target;
        if (claimed == ClaimResult::Failed) return staged.file.lastError();
    }
    // Reached only when every candidate name was taken.
    return makeError(kSaveNoFreeName, "aucun nom libre pour la copie");
}

Result<std::string> SaveWebCopy(const std::string& mDir, const PreparedCopy& copy) {
    Result<StagedCopy> staged = StageWebCopy(mDir, copy);
    if (!staged) return staged.error();
    return ClaimWebCopyName(mDir, *staged);
}

Result<PreparedCopy> PrepareWebCopy(ImageEngine& engine, const std::string& mChemin,
                                    const std::string& mFileName, const std::string& MonExtNoLCase) {
    if (Result<void> loaded = engine.Load(mChemin); !loaded) return loaded.error();
    return EncodeWebCopy(engine, WebCopyBaseName(mFileName, MonExtNoLCase));
}

Result<PreparedCopy> EncodeWebCopy(ImageEngine& engine, std::string baseName) {
    const auto [width, height] = WebCopySize(engine.Width(), engine.Height());
    if (width != engine.Width() || height != engine.Height()) {
        // The side that sets the scale gets its size exactly; the other
        // follows the aspect as the engine rounds it.
        const bool heightSets =
            engine.Width() > engine.Height() ? width != kMaxJpegSide : height == kMaxJpegSide;
        // Landscape: the height sets the scale unless the width was clipped to kMaxJpegSide.
        // Portrait or square: the height sets it only when clipped to that limit; -1 leaves the
        // other side to the engine. For 4000x3000 -> 1333x1000 this gives Resample(-1, 1000).
        Result<void> scaled = heightSets ? engine.Resample(-1, height) : engine.Resample(width, -1);
        if (!scaled) return scaled.error();
    }
    PreparedCopy copy;
    copy.baseName = std::move(baseName);
    // Checked before the engine releases the image, while it still knows about the source.
    if (engine.SourceEndsEarly()) copy.warning = kIncompletePhotoWarning;
    Result<std::vector<unsigned char>> bytes =
        engine.SaveToBuffer(app::GetExtension(copy.baseName, false));
    // Released before the error check, so a failed encode frees the image too.
    engine.Release();
    if (!bytes) return bytes.error();
    copy.bytes = std::move(*bytes);
    return copy;
}

Result<std::string> Photo2Web(app::AppState& state, ImageEngine& engine, const std::string& mDir,
                              const std::string& mChemin, const std::string& mFileName,
                              const std::string& MonExtNoLCase, const std::string& /*MonExt*/) {
    Result<PreparedCopy> copy = PrepareWebCopy(engine, mChemin, mFileName, MonExtNoLCase);
    if (!copy) return copy.error();
    Result<std::string> saved = SaveWebCopy(mDir, *copy);
    if (!saved) return saved;
    // Only a copy that was saved is appended, to both lists.
    state.TabAttach.append(*saved);
    state.TabWebCopies.append(*saved);
    return saved;
}

Result<PreparedCopy> EngineCopyMaker::prepare(const std::string& sourcePath, const std::string& fileName,
                                              const std::string& extAsWritten) {
    ImageEngine engine;
    // A fresh engine per call, so concurrent prepare calls never share an engine.
    SetImageEngine(engine);
    return PrepareWebCopy(engine, sourcePath, fileName, extAsWritten);
}

void EngineCopyMaker::threadFinished() { ImageEngine::ThreadFinished(); }

}  // namespace ambrelo::convert
