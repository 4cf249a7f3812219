/*
 * Checks how dropped items and command-line arguments become a batch: the file list in TabDropped,
 * the web folder in WebDir and the status returned. The fixture fills a temporary folder with
 * visible files, a hidden file and a subfolder. It also leaves one entry in TabAttach, so each
 * test can tell whether a batch was queued, which empties it, or not. Raw command lines are split
 * at quote-blank-quote and then treated like arguments.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "core/app/paths.h"
#include "core/convert/intake.h"
#include "test_support.h"

using namespace ambrelo::convert;
using ambrelo::app::AppState;
using ambrelo::app::FolderExists;
using ambrelo::test::TempDir;
using ambrelo::test::writeFile;

namespace {

class Intake : public ::testing::Test {
protected:
    void SetUp() override {
        ::mkdir((dir / "sub").c_str(), 0755);
        for (const char* name : {"b.jpg", "A.png", "c.txt", ".hidden.jpg", "sub/inner.jpg"}) {
            writeFile(dir / name, "x");
        }
        // This entry stays when nothing is queued; a queued batch clears it.
        state.TabAttach.append("left over from the last batch");
    }
    TempDir dir;
    AppState state;
};

}  // namespace

TEST_F(Intake, ListFolderGivesVisibleFilesByName) {
    // Only top-level visible files, in byte order, so upper-case A.png sorts before b.jpg. A
    // missing folder gives an empty list.
    EXPECT_EQ(ListFolder(dir.path()), (std::vector<std::string>{"A.png", "b.jpg", "c.txt"}));
    EXPECT_TRUE(ListFolder(dir / "missing").empty());
}

TEST_F(Intake, DroppedFolderQueuesItsOwnFilesAndMakesItsWebFolder) {
    const std::string folder = dir.path().substr(0, dir.path().size() - 1);  // no trailing '/'
    // A folder dropped together with a file: the folder's own files are queued, and the dropped
    // b.jpg does not appear a second time.
    ASSERT_EQ(DropIntake(state, {folder, dir / "b.jpg"}), IntakeStatus::Queued);
    EXPECT_EQ(state.TabDropped, (std::vector<std::string>{dir / "A.png", dir / "b.jpg", dir / "c.txt"}));
    // WebDir keeps a trailing slash, and the folder is created during intake.
    EXPECT_EQ(state.WebDir, dir / "Ambrelo_Web/");
    EXPECT_TRUE(FolderExists(state.WebDir));
    EXPECT_EQ(state.TabAttach.size(), 0U);
}

TEST_F(Intake, DroppedFilesKeepDropOrderAndTheWebFolderGoesBesideTheFirst) {
    const std::vector<std::string> dropped = {dir / "c.txt", dir / "sub/inner.jpg", dir / "sub", dir / "b.jpg"};
    ASSERT_EQ(DropIntake(state, dropped), IntakeStatus::Queued);
    EXPECT_EQ(state.TabDropped, dropped);  // folders among files are left to the filter
    // The web folder goes beside the first dropped item, c.txt, even though it is not an image.
    EXPECT_EQ(state.WebDir, dir / "Ambrelo_Web/");
    EXPECT_TRUE(FolderExists(state.WebDir));
}

TEST_F(Intake, EmptyFolderStillStartsABatchThatEndsAtOnce) {
    ::mkdir((dir / "empty").c_str(), 0755);
    ASSERT_EQ(DropIntake(state, {dir / "empty"}), IntakeStatus::Queued);
    EXPECT_TRUE(state.TabDropped.empty());
    // Queued with an empty list, so the batch ends at once; the web folder is still placed inside
    // the dropped folder.
    EXPECT_EQ(state.WebDir, dir / "empty/Ambrelo_Web/");
}

TEST_F(Intake, DropWithoutFilesQueuesNothing) {
    state.IsCancelled = true;
    EXPECT_EQ(DropIntake(state, {}), IntakeStatus::NothingQueued);
    // An empty drop still clears a leftover cancel, but leaves the previous results in TabAttach.
    EXPECT_FALSE(state.IsCancelled.load());
    EXPECT_EQ(state.TabAttach.size(), 1U);
}

TEST_F(Intake, DropWhileBusyIsRefusedAndChangesNothing) {
    state.IsBusy = true;
    state.IsCancelled = true;
    state.TabDropped = {"/running/batch.jpg"};
    state.WebDir = "/running/Ambrelo_Web/";
    EXPECT_EQ(DropIntake(state, {dir / "b.jpg"}), IntakeStatus::Busy);
    EXPECT_EQ(state.TabDropped, std::vector<std::string>{"/running/batch.jpg"});
    EXPECT_EQ(state.WebDir, "/running/Ambrelo_Web/");
    EXPECT_TRUE(state.IsCancelled.load());
    // No web folder is created for the refused drop.
    EXPECT_FALSE(FolderExists(dir / "Ambrelo_Web"));
}

TEST_F(Intake, ArgumentsNamingAFolderOrFiles) {
    // A folder argument queues only its top-level files; inner.jpg is the one file in sub.
    ASSERT_EQ(CommandeOuverture(state, {dir / "sub"}), IntakeStatus::Queued);
    EXPECT_EQ(state.TabDropped, std::vector<std::string>{dir / "sub/inner.jpg"});
    EXPECT_EQ(state.WebDir, dir / "sub/Ambrelo_Web/");

    ASSERT_EQ(CommandeOuverture(state, {dir / "b.jpg", dir / "missing.jpg", dir / "sub", dir / "A.png"}),
              IntakeStatus::Queued);
    // Unlike a drop, missing paths and folders among the files are skipped, and the remaining
    // files keep their order.
    EXPECT_EQ(state.TabDropped, (std::vector<std::string>{dir / "b.jpg", dir / "A.png"}));
    EXPECT_EQ(state.WebDir, dir / "Ambrelo_Web/");
    EXPECT_EQ(state.TabAttach.size(), 0U);
}

TEST_F(Intake, ArgumentsThatQueueNothing) {
    for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
             {}, {"%1"}, {""}, {dir / "missing.jpg"}, {dir / "nowhere/x.jpg", dir / "y.jpg"}}) {
        EXPECT_EQ(CommandeOuverture(state, args), IntakeStatus::NothingQueued);
    }
    EXPECT_FALSE(FolderExists(dir / "Ambrelo_Web"));      // no stray folder for a typo
    EXPECT_FALSE(FolderExists(dir / "nowhere"));
    EXPECT_EQ(state.TabAttach.size(), 1U);
}

TEST_F(Intake, RelativeArgumentsBecomeAbsolute) {
    const auto previous = std::filesystem::current_path();
    std::filesystem::current_path(dir.path());
    // Called between changing and restoring the current folder, with the assertions after the
    // restore, so a failing check cannot leave the process in the test folder.
    const IntakeStatus status = CommandeOuverture(state, {"b.jpg"});
    std::filesystem::current_path(previous);
    ASSERT_EQ(status, IntakeStatus::Queued);
    EXPECT_EQ(state.TabDropped, std::vector<std::string>{dir / "b.jpg"});
    EXPECT_EQ(state.WebDir, dir / "Ambrelo_Web/");
}

TEST(CommandLineSplit, AtQuoteBlankQuote) {
    struct Case {
        const char* raw;
        std::vector<std::string> parts;
    };
    const Case cases[] = {
        {R"("C:\a b\1.jpg" "C:\a b\2.jpg")", {R"("C:\a b\1.jpg)", R"(C:\a b\2.jpg")"}},
        {R"("x" "y" "z")", {R"("x)", "y", R"(z")"}},
        {R"(C:\a b\1.jpg C:\a b\2.jpg)", {R"(C:\a b\1.jpg C:\a b\2.jpg)"}},
        {R"("one")", {R"("one")"}},
        {"", {""}},
    };
    for (const Case& c : cases) EXPECT_EQ(SplitCommandLine(c.raw), c.parts) << c.raw;
}

TEST_F(Intake, RawCommandLineOfQuotedPathsInAFolderWithABlank) {
    ::mkdir((dir / "a b").c_str(), 0755);
    writeFile(dir / "a b/1.jpg", "x");
    writeFile(dir / "a b/2.jpg", "x");
    // Two quoted paths that contain a blank; after splitting, the leftover quotes must be removed
    // for the files to be found.
    const std::string raw = "\"" + dir / "a b/1.jpg" + "\" \"" + dir / "a b/2.jpg" + "\"";
    ASSERT_EQ(CommandeOuvertureRaw(state, raw), IntakeStatus::Queued);
    EXPECT_EQ(state.TabDropped, (std::vector<std::string>{dir / "a b/1.jpg", dir / "a b/2.jpg"}));
    EXPECT_EQ(state.WebDir, dir / "a b/Ambrelo_Web/");
    EXPECT_TRUE(FolderExists(state.WebDir));
}

TEST_F(Intake, RawCommandLineCases) {
    // Unquoted paths separated by blanks are one path, which does not exist.
    EXPECT_EQ(CommandeOuvertureRaw(state, dir / "b.jpg " + dir / "A.png"), IntakeStatus::NothingQueued);
    // The placeholder, quoted or not, and an empty line queue nothing and leave the previous
    // results.
    EXPECT_EQ(CommandeOuvertureRaw(state, "%1"), IntakeStatus::NothingQueued);
    EXPECT_EQ(CommandeOuvertureRaw(state, "\"%1\""), IntakeStatus::NothingQueued);
    EXPECT_EQ(CommandeOuvertureRaw(state, ""), IntakeStatus::NothingQueued);
    EXPECT_EQ(state.TabAttach.size(), 1U);

    // A leading blank before a single quoted folder is still accepted.
    ASSERT_EQ(CommandeOuvertureRaw(state, " \"" + dir / "sub" + "\""), IntakeStatus::Queued);
    EXPECT_EQ(state.TabDropped, std::vector<std::string>{dir / "sub/inner.jpg"});
    EXPECT_EQ(state.WebDir, dir / "sub/Ambrelo_Web/");

    ASSERT_EQ(CommandeOuvertureRaw(state, dir / "b.jpg"), IntakeStatus::Queued);  // one unquoted file
    EXPECT_EQ(state.TabDropped, std::vector<std::string>{dir / "b.jpg"});
}
