// The web-copies folder checked before a batch: every way it cannot exist
// is named once, with the folder and the cause.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <functional>

#include "core/convert/web_dir.h"
#include "test_support.h"

using ambrelo::convert::PrepareWebDir;
using ambrelo::test::TempDir;

namespace fs = std::filesystem;

// The path ends with a slash. A second call on an existing folder must also succeed, and a link to
// a folder counts as a folder.
TEST(WebDir, CreatesTheFolderOrAcceptsAnExistingOne) {
    TempDir dir;
    ASSERT_TRUE(PrepareWebDir(dir / "Ambrelo_Web/").ok());
    EXPECT_TRUE(fs::is_directory(dir / "Ambrelo_Web"));
    EXPECT_TRUE(PrepareWebDir(dir / "Ambrelo_Web/").ok());
    fs::create_directory(dir / "elsewhere");
    fs::create_directory_symlink(dir / "elsewhere", dir / "linked");
    EXPECT_TRUE(PrepareWebDir(dir / "linked/").ok());  // a link to a folder is a folder
}

TEST(WebDir, SaysWhyTheFolderCannotExist) {
    struct Case {
        const char* what;
        std::function<void(const TempDir&)> setUp;
        // The path ends with a slash; the check below strips it before searching the message.
        std::string webDir;  // under the test folder
        std::string cause;
    };
    const std::vector<Case> cases = {
        {"a file holds the name", [](const TempDir& d) { ambrelo::test::writeFile(d / "Ambrelo_Web", "x"); },
         "Ambrelo_Web/", "un fichier porte déjà ce nom"},
        {"a dangling link holds the name",
         [](const TempDir& d) { fs::create_symlink(d / "nowhere", d / "Ambrelo_Web"); }, "Ambrelo_Web/",
         "c'est un lien vers un emplacement qui n'existe pas"},
        {"a link to a file holds the name",
         [](const TempDir& d) {
             ambrelo::test::writeFile(d / "f", "x");
             fs::create_symlink(d / "f", d / "Ambrelo_Web");
         },
         "Ambrelo_Web/", "c'est un lien vers un fichier"},
        {"the source folder does not exist", [](const TempDir&) {}, "Phtos/Ambrelo_Web/",
         "n'existe pas"},
        {"the source folder is a file", [](const TempDir& d) { ambrelo::test::writeFile(d / "Photos", "x"); },
         "Photos/Ambrelo_Web/", "n'est pas un dossier"},
    };
    for (const Case& c : cases) {
        TempDir dir;
        c.setUp(dir);
        const auto ready = PrepareWebDir(dir / c.webDir);
        ASSERT_FALSE(ready.ok()) << c.what;
        const std::string& message = ready.error().message;
        // The message must name the folder without its trailing slash, inside French guillemets
        // with spaces, for example « …/Ambrelo_Web ».
        EXPECT_NE(message.find("« " + dir / c.webDir.substr(0, c.webDir.size() - 1) + " »"), std::string::npos)
            << c.what << ": " << message;
        EXPECT_NE(message.find(c.cause), std::string::npos) << c.what << ": " << message;
        // Each message must fit on one line.
        EXPECT_EQ(message.find('\n'), std::string::npos) << message;
    }
}

TEST(WebDir, ReadOnlySourceFolder) {
    // Write bits do not bind root, so the refusal could not be observed there.
    if (::geteuid() == 0) GTEST_SKIP() << "root writes everywhere";
    TempDir dir;
    fs::create_directory(dir / "Photos");
    fs::permissions(dir / "Photos", fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                    fs::perm_options::remove);
    const auto ready = PrepareWebDir(dir / "Photos/Ambrelo_Web/");
    ASSERT_FALSE(ready.ok());
    EXPECT_NE(ready.error().message.find("est protégé en écriture"), std::string::npos) << ready.error().message;
    // Restores the owner's rights so the TempDir can remove the folder afterwards.
    fs::permissions(dir / "Photos", fs::perms::owner_all, fs::perm_options::add);
}
