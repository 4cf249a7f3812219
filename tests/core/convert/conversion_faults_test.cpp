// Inputs that once broke a web copy: each must end in a sound copy or in a
// French reason for that file alone.
#include <gtest/gtest.h>
#include <vips/vips.h>

#include <filesystem>
#include <thread>
#include <string>
#include <vector>

#include "core/app/app_state.h"
#include "core/convert/batch.h"
#include "core/convert/format_filter.h"
#include "core/convert/image_engine.h"
#include "core/convert/web_copy.h"
#include "test_support.h"

using namespace ambrelo::convert;
using ambrelo::app::AppState;
using ambrelo::test::inspect;
using ambrelo::test::ImageInfo;
using ambrelo::test::makeImage;
using ambrelo::test::TempDir;

namespace {

class ConversionFault : public ambrelo::test::WebCopyTest {
protected:
    ambrelo::Result<std::string> convert(const std::string& name) { return photo2Web(name); }
};

}  // namespace

// A raw file already named like a copy keeps its name, hence its format,
// which nothing can write: no copy, no list entry, no empty file.
TEST_F(ConversionFault, RawNamedLikeACopyMakesNoEmptyCopy) {
    for (const char* ext : {"orf", "cr2", "nef", "crw", "mrw", "raf", "erf", "3fr", "dcr", "raw", "dng", "pef",
                            "x3f", "arw", "sr2", "mef", "prf"}) {
        const std::string name = std::string("voyage_website.") + ext;
        ambrelo::test::writeSyntheticDng(dir / name, 64, 48);
        const ambrelo::Result<std::string> copy = convert(name);
        EXPECT_FALSE(copy.ok()) << name;
        if (!copy) {
            EXPECT_NE(copy.error().message.find("ne peut pas être écrite"), std::string::npos) << name;
        }
    }
    EXPECT_EQ(state.TabAttach.size(), 0U);
    EXPECT_EQ(state.TabWebCopies.size(), 0U);
    EXPECT_TRUE(ambrelo::test::listNames(web).empty());
}

TEST(WebCopySize, LongerThanJpegAllowsIsScaledToTheLimit) {
    struct Case {
        int w, h, ew, eh;
    };
    const Case cases[] = {
        {70000, 900, 65500, 842},   {900, 70000, 842, 65500},  {200000, 1000, 65500, 328},
        {65500, 10, 65500, 10},     {65501, 1, 65500, 1},      {100000, 3000, 33333, 1000},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(WebCopySize(c.w, c.h), std::make_pair(c.ew, c.eh)) << c.w << "x" << c.h;
    }
}

TEST_F(ConversionFault, PanoramaWiderThanJpegAllowsIsCopied) {
    // ImageMagick's policy refuses such a width: libvips writes it.
    VipsImage* black = nullptr;
    ASSERT_EQ(vips_black(&black, 70000, 900, "bands", 3, nullptr), 0);
    const int written = vips_image_write_to_file(black, (dir / "pano.pnm").c_str(), nullptr);
    g_object_unref(black);
    ASSERT_EQ(written, 0);
    const ambrelo::Result<std::string> copy = convert("pano.pnm");
    ASSERT_TRUE(copy.ok()) << copy.error().message;
    const ImageInfo info = inspect(*copy);
    EXPECT_EQ(info.loader, "jpegload");
    EXPECT_EQ(info.width, 65500);
    EXPECT_EQ(info.height, 842);
}

namespace {

// Two JPEG files damaged in their header in two ways: libvips fails on both
// with different texts of its own.
void writeTwoBrokenFiles(const TempDir& dir) {
    for (const char* name : {"precision.jpg", "empty.jpg"}) makeImage(dir / name, 300, 200, "gradient:red-blue");
    std::string jpeg = ambrelo::test::readFile(dir / "precision.jpg");
    const std::size_t sof = jpeg.find("\xFF\xC0");
    ASSERT_NE(sof, std::string::npos);
    jpeg[sof + 4] = 7;  // 7 bits per sample
    ambrelo::test::writeFile(dir / "precision.jpg", jpeg);
    jpeg[sof + 4] = 8;
    jpeg[sof + 7] = jpeg[sof + 8] = 0;  // no column
    ambrelo::test::writeFile(dir / "empty.jpg", jpeg);
}

std::string reasonOf(const std::string& path) {
    ImageEngine engine;
    SetImageEngine(engine);
    const std::string name = path.substr(path.rfind('/') + 1);
    const ambrelo::Result<PreparedCopy> copy = PrepareWebCopy(engine, path, name, "jpg");
    return copy ? std::string("(converted)") : copy.error().message;
}

}  // namespace

// The threads of a batch fail at the same time; each file keeps the reason
// it has alone.
TEST(ConversionReasons, TwoFilesFailingAtOnceKeepTheirOwnReason) {
    TempDir dir;
    writeTwoBrokenFiles(dir);
    const std::string paths[2] = {dir / "precision.jpg", dir / "empty.jpg"};
    const std::string alone[2] = {reasonOf(paths[0]), reasonOf(paths[1])};
    ASSERT_NE(alone[0], "(converted)");
    ASSERT_NE(alone[1], "(converted)");
    std::vector<std::string> seen[2];
    auto fail = [&](int which) {
        for (int round = 0; round < 300; ++round) seen[which].push_back(reasonOf(paths[which]));
        ImageEngine::ThreadFinished();
    };
    std::thread first(fail, 0);
    std::thread second(fail, 1);
    first.join();
    second.join();
    for (int which : {0, 1}) {
        int mixed = 0;
        for (const std::string& reason : seen[which]) mixed += reason != alone[which];
        EXPECT_EQ(mixed, 0) << paths[which] << " alone: " << alone[which];
    }
}

// A photo cut short still gives a copy (the decoder fills its lower part)
// and the batch says that the photo is incomplete; a whole one says nothing.
TEST(ConversionWarnings, JpegCutShortIsCopiedWithAWarning) {
    TempDir dir;
    TempDir web;
    makeImage(dir / "whole.jpg", 400, 300, "gradient:red-blue");
    const std::string whole = ambrelo::test::readFile(dir / "whole.jpg");
    ambrelo::test::writeFile(dir / "cut.jpg", whole.substr(0, whole.size() * 2 / 3));
    makeImage(dir / "whole.png", 40, 30, "gradient:red-blue");
    AppState state;
    for (const char* name : {"cut.jpg", "whole.jpg", "whole.png"}) state.TabDropped.push_back(dir / name);
    state.WebDir = web.path();
    state.IsBusy = true;
    const BatchSummary summary = Traiter(state, {});
    ASSERT_EQ(summary.files.size(), 3U);
    EXPECT_EQ(summary.converted(), 3U);
    EXPECT_EQ(summary.files[0].warning, kIncompletePhotoWarning);
    EXPECT_EQ(inspect(summary.files[0].copy).height, 300);
    EXPECT_EQ(summary.files[1].warning, "");
    EXPECT_EQ(summary.files[2].warning, "");
}

// Empty, one-byte and cut files under every extension a batch accepts: each
// fails alone with a French reason (or, for a JPEG, PNG or GIF cut short, is
// copied with a warning) and the good file queued after them is still converted.
TEST(ConversionFaults, EmptyOneByteAndCutFilesFailAlone) {
    TempDir dir;
    TempDir web;
    AppState state;
    makeImage(dir / "model.png", 300, 200, "gradient:red-blue");
    makeImage(dir / "model.jpg", 300, 200, "gradient:red-blue");
    makeImage(dir / "model.tif", 300, 200, "gradient:red-blue");
    makeImage(dir / "model.gif", 300, 200, "gradient:red-blue");
    for (std::string_view ext : kFormatTable) {
        const std::string e(ext);
        ambrelo::test::writeFile(dir / ("empty." + e), "");
        ambrelo::test::writeFile(dir / ("one." + e), "\xFF");
        state.TabDropped.push_back(dir / ("empty." + e));
        state.TabDropped.push_back(dir / ("one." + e));
    }
    for (const char* ext : {"png", "jpg", "tif", "gif"}) {
        const std::string model = ambrelo::test::readFile(dir / (std::string("model.") + ext));
        for (std::size_t cut : {std::size_t(8), std::size_t(40), model.size() / 2}) {
            const std::string name = "cut" + std::to_string(cut) + "." + ext;
            ambrelo::test::writeFile(dir / name, model.substr(0, cut));
            state.TabDropped.push_back(dir / name);
        }
    }
    makeImage(dir / "good.png", 40, 30, "gradient:red-blue");
    state.TabDropped.push_back(dir / "good.png");
    state.WebDir = web.path();
    state.IsBusy = true;
    const BatchSummary summary = Traiter(state, {}, nullptr, {.inFlight = 2});
    ASSERT_EQ(summary.files.size(), state.TabDropped.size());
    for (const FileOutcome& file : summary.files) {
        if (file.kind == FileOutcome::Kind::Failed) {
            EXPECT_FALSE(file.reason.empty()) << file.source;
        } else if (file.source != dir / "good.png") {
            EXPECT_EQ(file.warning, kIncompletePhotoWarning) << file.source;
        }
    }
    EXPECT_EQ(summary.files.back().kind, FileOutcome::Kind::Converted);
    EXPECT_EQ(summary.files.back().warning, "");
    EXPECT_EQ(summary.files[0].reason, "fichier vide");
}

// Replays the inputs kept for the web copy fuzz target (its first byte picks
// the extension, the rest is the file): each ends in a copy or a reason.
TEST(ConversionFaults, FuzzCrashersReplayCleanly) {
    const std::filesystem::path folder = std::string(AMBRELO_SOURCE_DIR) + "/tests/fuzz/crashers/web_copy";
    int replayed = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        if (!entry.is_regular_file()) continue;
        SCOPED_TRACE(entry.path().filename().string());
        const std::string input = ambrelo::test::readFile(entry.path().string());
        ASSERT_FALSE(input.empty());
        const std::string ext(kFormatTable[static_cast<unsigned char>(input[0]) % kFormatTable.size()]);
        ImageEngine engine;
        SetImageEngine(engine);
        ++replayed;
        const ambrelo::Result<void> loaded = engine.LoadFromMemory({input.begin() + 1, input.end()}, ext);
        if (!loaded) {
            EXPECT_FALSE(loaded.error().message.empty());
            continue;
        }
        const ambrelo::Result<PreparedCopy> copy = EncodeWebCopy(engine, "replay_web.jpg");
        if (copy) {
            EXPECT_FALSE(copy->bytes.empty());
        } else {
            EXPECT_FALSE(copy.error().message.empty());
        }
    }
    EXPECT_GT(replayed, 0) << "no input in " << folder;
}
