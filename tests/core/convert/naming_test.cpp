/*
 * Checks how a web copy is named, sized and saved. WebCopyBaseName turns a source file name and
 * its extension into the copy's name, and CandidateName gives the names to try when that one is
 * taken. WebCopySize gives the copy's dimensions, and SaveWebCopy writes prepared bytes under the
 * first free candidate. The save tests work in real temporary folders and read back both names and
 * contents, so they show which write got which name.
 */
#include <gtest/gtest.h>
#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "core/convert/web_copy.h"
#include "test_support.h"

using namespace ambrelo::convert;
using ambrelo::Result;
using ambrelo::makeError;
using ambrelo::test::TempDir;

// The extension is passed as written in the name, and only that trailing part is replaced, so
// "a.jpg.JPG" keeps its inner ".jpg". A name already ending in "_web" keeps its name and format,
// except HEIC, HEIF, AVIF, WebP and JPEG XL, where the extension still becomes ".jpg".
TEST(WebCopyName, BaseNameFollowsTheSourceName) {
    struct Case {
        const char* file;
        const char* ext;
        const char* expected;
    };
    const Case cases[] = {
        {"IMG_0012.JPG", "JPG", "IMG_0012_web.jpg"},
        {"photo.PNG", "PNG", "photo_web.jpg"},
        {"a.JPG.JPG", "JPG", "a_web.jpg_web.jpg"},
        {"x_web.png", "png", "x_web.png"},        // already a copy's name: kept, format too
        {"my_WEB.jpg", "jpg", "my_WEB_web.jpg"},  // the marker is case-sensitive
        {"IMG.jpg", "jpg", "IMG_web.jpg"},
        {"été 2024.cr2", "cr2", "été 2024_web.jpg"},
        {"a.jpg.JPG", "JPG", "a.jpg_web.jpg"},    // only the extension as written
        {"IMG_web.HEIC", "HEIC", "IMG_web.jpg"},  // these formats always give a JPEG copy
        {"x_web.heif", "heif", "x_web.jpg"},
        {"a.avif_web.avif", "avif", "a.avif_web.jpg"},
        {"b_web.webp", "webp", "b_web.jpg"},
        {"c_web.jxl", "jxl", "c_web.jpg"},
        {"IMG_1234.HEIC", "HEIC", "IMG_1234_web.jpg"},
    };
    for (const Case& c : cases) EXPECT_EQ(WebCopyBaseName(c.file, c.ext), c.expected) << c.file;
}

// Index 0 is the name itself and 1 adds a plain prefix. From 2 on, the index is written inside the
// prefix, so 13 gives "Copie(13) de".
TEST(WebCopyName, CandidatesAfterATakenName) {
    EXPECT_EQ(CandidateName("IMG_web.jpg", 0), "IMG_web.jpg");
    EXPECT_EQ(CandidateName("IMG_web.jpg", 1), "Copie de IMG_web.jpg");
    EXPECT_EQ(CandidateName("IMG_web.jpg", 2), "Copie(2) de IMG_web.jpg");
    EXPECT_EQ(CandidateName("IMG_web.jpg", 13), "Copie(13) de IMG_web.jpg");
}

// Scaling happens only when both sides reach 1000 and the shorter one is above it, and the longer
// side is rounded to the nearest integer. For example, 4000 x 3000 scales by 1000/3000 to 1333.3,
// giving 1333, and 4000 x 1500 gives 2666.7, so 2667. 999 x 5000, 1000 x 1000 and 1001 x 1000 stay
// as they are.
TEST(WebCopySize, ShorterSideBecomes1000WhenBothSidesReachIt) {
    struct Case {
        int w, h, ew, eh;
    };
    const Case cases[] = {
        {4000, 3000, 1333, 1000}, {3000, 4000, 1000, 1333}, {3000, 900, 3000, 900},
        {1000, 1000, 1000, 1000}, {999, 5000, 999, 5000},    {6000, 4000, 1500, 1000},
        {1001, 1000, 1001, 1000}, {4000, 1500, 2667, 1000},  {100, 50, 100, 50},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(WebCopySize(c.w, c.h), std::make_pair(c.ew, c.eh)) << c.w << "x" << c.h;
    }
}

namespace {

// Wraps a base name and text bytes into the prepared copy that SaveWebCopy takes.
PreparedCopy copyOf(const std::string& base, const std::string& bytes) {
    return PreparedCopy{base, std::vector<unsigned char>(bytes.begin(), bytes.end())};
}

}  // namespace

TEST(SaveWebCopy, SameNameThreeTimesNeverOverwrites) {
    TempDir dir;
    for (const char* content : {"one", "two", "three"}) {
        ASSERT_TRUE(SaveWebCopy(dir.path(), copyOf("IMG_web.jpg", content)).ok());
    }
    // listNames sorts its result, so the prefixed names come before the plain one. The contents
    // show that the first save got the plain name and each later save got the next candidate.
    EXPECT_EQ(ambrelo::test::listNames(dir.path()),
              (std::vector<std::string>{"Copie de IMG_web.jpg", "Copie(2) de IMG_web.jpg", "IMG_web.jpg"}));
    EXPECT_EQ(ambrelo::test::readFile(dir / "IMG_web.jpg"), "one");
    EXPECT_EQ(ambrelo::test::readFile(dir / "Copie de IMG_web.jpg"), "two");
    EXPECT_EQ(ambrelo::test::readFile(dir / "Copie(2) de IMG_web.jpg"), "three");
}

// Whatever holds a name (a file that appeared after anyone looked, a folder,
// a dangling link) keeps it: the copy moves on to the next free name.
TEST(SaveWebCopy, ANameTakenByAnythingIsSkipped) {
    TempDir dir;
    ambrelo::test::writeFile(dir / "IMG_web.jpg", "someone else's");
    ASSERT_EQ(::mkdir((dir / "Copie de IMG_web.jpg").c_str(), 0755), 0);
    // A link whose target is missing still holds its name, so the save has to test the name itself
    // and not what it points to.
    ASSERT_EQ(::symlink("/nonexistent/target", (dir / "Copie(2) de IMG_web.jpg").c_str()), 0);

    Result<std::string> saved = SaveWebCopy(dir.path(), copyOf("IMG_web.jpg", "mine"));
    ASSERT_TRUE(saved.ok()) << saved.error().message;
    EXPECT_EQ(*saved, dir / "Copie(3) de IMG_web.jpg");
    EXPECT_EQ(ambrelo::test::readFile(dir / "IMG_web.jpg"), "someone else's");
    EXPECT_EQ(ambrelo::test::readFile(*saved), "mine");
}

// Root writes anywhere, so under root (as in CI) the save runs in a child
// process that gave up its privileges for those of "nobody"; the child's
// exit status says whether the save failed as it should.
TEST(SaveWebCopy, UnwritableFolderFailsAndLeavesNothing) {
    TempDir dir;
    // Read and execute only, so no file, temporary or final, can be created there. The empty
    // listing at the end checks both.
    ASSERT_EQ(::chmod(dir.path().c_str(), 0555), 0);
    const auto saveFails = [&] { return !SaveWebCopy(dir.path(), copyOf("IMG_web.jpg", "x")).ok(); };
    if (::geteuid() != 0) {
        EXPECT_TRUE(saveFails());
    } else {
        const pid_t child = ::fork();
        ASSERT_NE(child, -1);
        if (child == 0) {
            // Supplementary groups are dropped first, and the group before the user, since after
            // setuid the child could no longer change either. _exit keeps the child from running
            // the parent's exit handlers and test teardown.
            const bool dropped = ::setgroups(0, nullptr) == 0 && ::setgid(65534) == 0 && ::setuid(65534) == 0;
            ::_exit(!dropped ? 2 : saveFails() ? 0 : 1);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 0) << "1: the save succeeded; 2: could not become nobody";
    }
    EXPECT_TRUE(ambrelo::test::listNames(dir.path()).empty());
}

TEST(SaveWebCopy, MissingFolderFailsWithAReason) {
    TempDir dir;
    Result<std::string> saved = SaveWebCopy(dir / "missing/", copyOf("IMG_web.jpg", "x"));
    ASSERT_FALSE(saved.ok());
    EXPECT_EQ(saved.error().message, "écriture impossible : le dossier des copies n'existe pas");
}

TEST(SaveWebCopy, LeavesNoTemporaryFileBehind) {
    TempDir dir;
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(SaveWebCopy(dir.path(), copyOf("a_web.jpg", "x")).ok());
    // Temporary files start with a dot, so any dotted name left after three saves is one that was
    // never removed.
    for (const std::string& name : ambrelo::test::listNames(dir.path())) EXPECT_NE(name.front(), '.') << name;
}
