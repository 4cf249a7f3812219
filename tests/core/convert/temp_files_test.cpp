// What a killed program could leave behind: a copy being written has no name
// until it is complete, and the temporary folders of dead processes go at
// the next start.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>

#include "core/convert/name_claim.h"
#include "core/convert/temp_folder.h"
#include "test_support.h"

using namespace ambrelo::convert;
using ambrelo::test::listNames;
using ambrelo::test::TempDir;

namespace fs = std::filesystem;

TEST(TempFile, AStagedCopyHasNoNameUntilItIsClaimed) {
    TempDir dir;
    const std::vector<unsigned char> bytes(100000, 0x5a);
    auto staged = TempFile::write(dir.path(), bytes);
    ASSERT_TRUE(staged.ok()) << staged.error().message;
    EXPECT_TRUE(listNames(dir.path()).empty()) << listNames(dir.path()).front();

    ambrelo::test::writeFile(dir / "taken.jpg", "someone else's");
    EXPECT_EQ(staged->moveTo(dir / "taken.jpg"), ClaimResult::Taken);
    EXPECT_EQ(ambrelo::test::readFile(dir / "taken.jpg"), "someone else's");
    ASSERT_EQ(staged->moveTo(dir / "copy.jpg"), ClaimResult::Moved);
    EXPECT_EQ(listNames(dir.path()), (std::vector<std::string>{"copy.jpg", "taken.jpg"}));
    EXPECT_EQ(ambrelo::test::readFile(dir / "copy.jpg"), std::string(bytes.begin(), bytes.end()));

    // Dropped before being named: nothing stays.
    { auto dropped = TempFile::write(dir.path(), bytes); }
    EXPECT_EQ(listNames(dir.path()).size(), 2U);
}

// Where a file system cannot hold unnamed files, a killed batch leaves a
// hidden temporary file; the next batch in that folder removes it, and only
// it.
TEST(TempFile, HiddenFilesOfDeadBatchesAreRemoved) {
    TempDir dir;
    const pid_t child = ::fork();
    if (child == 0) ::_exit(0);
    ::waitpid(child, nullptr, 0);
    const std::string dead = ".ambrelo-" + std::to_string(child);
    const std::string mine = ".ambrelo-" + std::to_string(::getpid());
    std::vector<std::string> kept = {dead + "-3-4.tmp",  // too recent: maybe another machine's
                                     mine + "-5-6.tmp", ".ambrelo-notes.tmp", ".hidden", "photo_web.jpg"};
    for (const std::string& name : kept) ambrelo::test::writeFile(dir / name, "x");
    ambrelo::test::writeFile(dir / (dead + "-1-2.tmp"), "left by a kill");
    const auto anHourAgo = fs::file_time_type::clock::now() - std::chrono::hours(1);
    for (const std::string& name : {dead + "-1-2.tmp", mine + "-5-6.tmp", std::string(".hidden")}) {
        fs::last_write_time(dir / name, anHourAgo);
    }

    RemoveDeadTempFiles(dir.path());
    std::sort(kept.begin(), kept.end());
    EXPECT_EQ(listNames(dir.path()), kept);
}

TEST(TempFolder, FoldersOfDeadProcessesAreRemoved) {
    TempDir base;
    const pid_t child = ::fork();
    if (child == 0) ::_exit(0);
    ::waitpid(child, nullptr, 0);  // a pid that no longer runs
    const std::string dead = "ambrelo-run-" + std::to_string(child) + "-aB3xYz";
    const std::string alive = "ambrelo-run-" + std::to_string(::getpid()) + "-Qw12er";
    const std::string deadLink = "ambrelo-run-" + std::to_string(child) + "-link00";
    fs::create_directories(base / (dead + "/inner"));
    ambrelo::test::writeFile(base / (dead + "/inner/cache.tga"), "pixels");
    fs::create_directory(base / alive);
    fs::create_directory(base / "ambrelo-test-keep");
    fs::create_directory(base / "elsewhere");
    ambrelo::test::writeFile(base / "elsewhere/precious", "x");
    fs::create_directory_symlink(base / "elsewhere", base / deadLink);

    RemoveDeadTempFolders(base.path());
    std::vector<std::string> kept = {alive, deadLink, "ambrelo-test-keep", "elsewhere"};
    std::sort(kept.begin(), kept.end());
    EXPECT_EQ(listNames(base.path()), kept);
    EXPECT_TRUE(fs::exists(base / "elsewhere/precious"));  // links are never followed
}
