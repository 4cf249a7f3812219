/*
 * Checks the path helpers against tables of cases and a real temporary folder. Extensions are
 * taken after the last dot, with and without lowering. Paths are split into file name and folder.
 * Files are told apart from folders. Lowering touches only ASCII letters.
 */
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "core/app/paths.h"
#include "support/temp_dir.h"

using namespace ambrelo::app;
using ambrelo::test::TempDir;

namespace {

// Creates or truncates the file with a one-byte body; the temporary stream flushes and closes at
// the end of the statement.
void writeFile(const std::string& path) { std::ofstream(path) << "x"; }

}  // namespace

TEST(PathHelpers, GetExtension) {
    struct Case {
        const char* path;
        const char* asWritten;
        const char* lowered;
    };
    const Case cases[] = {
        {"/a/IMG_0012.JPG", "JPG", "jpg"},
        {"/a/a.JPG.JPG", "JPG", "jpg"},
        {"/a/photo.Tiff", "Tiff", "tiff"},
        {"/a/no_dot", "/a/no_dot", "/a/no_dot"},  // the whole path when there is no dot
        {"/a.b/file", "b/file", "b/file"},        // the last dot, even in a folder name
        {"/a/trailing.", "", ""},
        {"", "", ""},
        {"/a/ÉTÉ.PNG", "PNG", "png"},
    };
    // Each path is checked in both modes, so one table serves both columns; streaming c.path names
    // the failing case in the message.
    for (const Case& c : cases) {
        EXPECT_EQ(GetExtension(c.path, true), c.asWritten) << c.path;
        EXPECT_EQ(GetExtension(c.path, false), c.lowered) << c.path;
    }
}

TEST(PathHelpers, FileNameAndFolderPart) {
    struct Case {
        const char* path;
        const char* name;
        const char* folder;
    };
    const Case cases[] = {
        {"/home/u/Photos/IMG.jpg", "IMG.jpg", "/home/u/Photos/"},
        {"IMG.jpg", "IMG.jpg", ""},
        {"/home/u/Photos/", "", "/home/u/Photos/"},
        {"/x", "x", "/"},
        {"", "", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(GetFileName(c.path), c.name) << c.path;
        EXPECT_EQ(GetFolderPart(c.path), c.folder) << c.path;
    }
}

TEST(PathHelpers, FileExistsOnlyForFiles) {
    TempDir dir;
    // A real file and a real folder are needed because FileExists must refuse a folder and
    // FolderExists must refuse a file.
    writeFile(dir / "f.jpg");
    ::mkdir((dir / "d").c_str(), 0755);
    EXPECT_TRUE(FileExists(dir / "f.jpg"));
    EXPECT_FALSE(FileExists(dir / "d"));
    EXPECT_FALSE(FileExists(dir / "missing"));
    EXPECT_FALSE(FileExists(""));
    EXPECT_TRUE(FolderExists(dir / "d"));
    EXPECT_FALSE(FolderExists(dir / "f.jpg"));
}

TEST(PathHelpers, LowerAsciiLeavesOtherBytesAlone) {
    // Only ASCII letters change: the accented letters' bytes in the expected string must equal the
    // input's bytes untouched.
    EXPECT_EQ(lowerAscii("ABC-ÉtÉ.JPG"), "abc-Ét\xc3\x89.jpg");
}
