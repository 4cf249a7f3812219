// The few French words a user reads for a failed file, whatever library or
// system call failed underneath.
#include <gtest/gtest.h>

#include <cerrno>

#include "core/convert/failure_reason.h"
#include "core/convert/image_engine.h"
#include "core/convert/web_copy.h"
#include "test_support.h"

using namespace ambrelo::convert;
using ambrelo::test::TempDir;

TEST(FailureReason, ASaveFailureSaysWhatTheUserCanDoAboutIt) {
    TempDir dir;
    // 300 characters plus the suffix is longer than a single file name may be on common file
    // systems, so the save fails before anything is written.
    const PreparedCopy copy{std::string(300, 'n') + "_web.jpg", {1, 2, 3}};
    const auto saved = SaveWebCopy(dir.path(), copy);
    ASSERT_FALSE(saved.ok());
    EXPECT_EQ(FailureReason(saved.error().code), "nom de fichier trop long") << saved.error().message;

    // The target folder does not exist, so the reason speaks of the missing folder rather than of
    // the file.
    const auto nowhere = SaveWebCopy(dir / "gone/", {"a_web.jpg", {1}});
    ASSERT_FALSE(nowhere.ok());
    EXPECT_EQ(FailureReason(nowhere.error().code), "dossier des copies introuvable");

    // Conditions a test cannot make here: a full disk, a read-only medium.
    EXPECT_EQ(FailureReason(SaveErrorOf(ENOSPC)), "plus de place sur le disque");
    // An exhausted quota reads the same to the user as a full disk.
    EXPECT_EQ(FailureReason(SaveErrorOf(EDQUOT)), "plus de place sur le disque");
    // A read-only medium is reported with the same words as a refused permission.
    EXPECT_EQ(FailureReason(SaveErrorOf(EROFS)), "permission refusée");
}

TEST(FailureReason, ALoadFailureNamesItsClass) {
    TempDir dir;
    ambrelo::test::writeFile(dir / "vide.jpg", "");
    ambrelo::test::writeFile(dir / "texte.png", "plain words, no picture");
    ImageEngine engine;
    SetImageEngine(engine);
    struct Case {
        std::string file;
        std::string reason;
    };
    // Three load failures of different classes: an empty file, text under an image name, and a
    // path that does not exist.
    for (const Case& c : {Case{"vide.jpg", "fichier vide"}, Case{"texte.png", "format d'image inconnu"},
                          Case{"absent.jpg", "fichier illisible"}}) {
        const auto loaded = engine.Load(dir / c.file);
        ASSERT_FALSE(loaded.ok()) << c.file;
        EXPECT_EQ(FailureReason(loaded.error().code), c.reason) << c.file << ": " << loaded.error().message;
    }
}
