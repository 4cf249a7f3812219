/*
 * Runs the built program as a child process, mostly in headless mode. It checks exit codes, the
 * French summary on stdout and progress lines on stderr. It also checks the Ambrelo_Web folder
 * made next to the first input, and what remains after SIGINT or SIGKILL. Plain runs go through
 * runProgram. The signal tests fork and exec the program themselves so they can watch stderr and
 * signal it mid-batch.
 */
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include "test_support.h"

using ambrelo::test::listNames;
using ambrelo::test::makeImage;
using ambrelo::test::TempDir;

namespace {

// Path of the built program, supplied to this test at build time.
constexpr const char* kProgram = AMBRELO_PROGRAM;

// code stays -1 until a run fills it.
struct Outcome {
    int code = -1;
    std::string out;
    std::string err;
};

// argv[0] is the program path, followed by the given arguments.
Outcome runProgram(const std::vector<std::string>& args) {
    std::vector<std::string> argv = {kProgram};
    for (const std::string& arg : args) argv.push_back(arg);
    Outcome o;
    o.code = ambrelo::test::run(argv, o.out, o.err);
    return o;
}

bool contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// What the program wrote on `fd` up to `marker`, or up to the end of its
// output when the marker never comes.
std::string readUntil(int fd, const std::string& marker) {
    // Reads in 256-byte chunks until the marker is found. The whole text is searched each time, so
    // a marker split across chunks is still found. End of file or a read error ends the loop
    // early.
    std::string text;
    char buffer[256];
    while (!contains(text, marker)) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n <= 0) break;
        text.append(buffer, static_cast<std::size_t>(n));
    }
    return text;
}

}  // namespace

// Three entries are counted (a.png, b.jpg, notes.txt), with a.png first, and the sub folder is not
// entered. Two copies are made and notes.txt is ignored.
TEST(HeadlessProgram, ConvertsAFolderAndSaysWhere) {
    TempDir dir;
    makeImage(dir / "b.jpg", 1200, 1600, "xc:#336699");
    makeImage(dir / "a.png", 300, 200);
    ambrelo::test::writeFile(dir / "notes.txt", "hello");
    std::filesystem::create_directory(dir / "sub");
    makeImage(dir / "sub/c.jpg", 100, 100);

    const Outcome o = runProgram({"--headless", dir.path()});
    EXPECT_EQ(o.code, 0) << o.out << o.err;
    EXPECT_TRUE(contains(o.out, "2 copies web créées dans " + dir / "Ambrelo_Web/")) << o.out;
    EXPECT_TRUE(contains(o.out, "1 fichier ignoré")) << o.out;
    EXPECT_TRUE(contains(o.err, "[1/3] a.png")) << o.err;  // plain lines off a terminal
    EXPECT_EQ(listNames(dir / "Ambrelo_Web"), (std::vector<std::string>{"a_web.jpg", "b_web.jpg"}));
}

// A file that decodes badly and a missing file both count as failures. Any failure makes the exit
// code 1, even though good.jpg was copied.
TEST(HeadlessProgram, FailuresAndMissingFilesExitWithOne) {
    TempDir dir;
    makeImage(dir / "good.jpg", 200, 100);
    ambrelo::test::writeFile(dir / "broken.jpg", "not a photo");
    const Outcome o = runProgram({dir / "good.jpg", dir / "broken.jpg", dir / "gone.jpg"});
    EXPECT_EQ(o.code, 1) << o.out << o.err;
    EXPECT_TRUE(contains(o.out, "1 copie web créée")) << o.out;
    EXPECT_TRUE(contains(o.out, "2 échecs")) << o.out;
    EXPECT_TRUE(contains(o.out, dir / "broken.jpg" + " : ")) << o.out;
    EXPECT_TRUE(contains(o.out, dir / "gone.jpg" + " : fichier introuvable")) << o.out;
}

// A missing path and an unknown option both exit with 2; --help exits with 0 and names the formats
// and Ctrl-C.
TEST(HeadlessProgram, Usage) {
    const Outcome none = runProgram({"--headless"});
    EXPECT_EQ(none.code, 2);
    EXPECT_TRUE(contains(none.err, "ambrelo --help"));
    EXPECT_EQ(runProgram({"--frobnicate", "/tmp"}).code, 2);
    const Outcome help = runProgram({"--help"});
    EXPECT_EQ(help.code, 0);
    EXPECT_TRUE(contains(help.out, "Usage : ambrelo"));
    EXPECT_TRUE(contains(help.out, "Ctrl-C"));
    for (const char* format : {"heic", "heif", "avif", "webp", "jxl"}) {
        EXPECT_TRUE(contains(help.out, format)) << format;
    }
}

// Eight copies of a large PNG keep the batch busy long enough for SIGINT to land mid-batch. The
// program must exit with 130 and leave between one and seven copies.
TEST(HeadlessProgram, CtrlCStopsBetweenFiles) {
    TempDir dir;
    constexpr int kFiles = 8;
    makeImage(dir / "p0.png", 2400, 1800, "gradient:red-blue");
    for (int i = 1; i < kFiles; ++i) {
        std::filesystem::copy_file(dir / "p0.png", dir / ("p" + std::to_string(i) + ".png"));
    }
    int errPipe[2];
    ASSERT_EQ(::pipe(errPipe), 0);
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    // In the child, stderr goes into the pipe and stdout is discarded; _exit(127) is reached only
    // if execl fails.
    if (pid == 0) {
        ::dup2(errPipe[1], 2);
        ::freopen("/dev/null", "w", stdout);
        ::close(errPipe[0]);
        ::execl(kProgram, kProgram, "--headless", dir.path().c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(errPipe[1]);
    // The parent closed its write end just before, so read returns 0 once the child exits. Without
    // that, a missing marker would block forever.
    std::string err = readUntil(errPipe[0], "[2/");
    ::kill(pid, SIGINT);
    int status = 0;
    ::waitpid(pid, &status, 0);
    ::close(errPipe[0]);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 130);
    const std::size_t copies = listNames(dir / "Ambrelo_Web").size();
    EXPECT_GE(copies, 1U);
    EXPECT_LT(copies, std::size_t(kFiles));
    // A name starting with a dot would be a partial copy left hidden in the folder.
    for (const std::string& name : listNames(dir / "Ambrelo_Web")) EXPECT_NE(name.front(), '.') << name;
}

TEST(HeadlessProgram, PhotoCutShortIsCopiedWithAWarning) {
    TempDir dir;
    makeImage(dir / "whole.jpg", 400, 300);
    const std::string whole = ambrelo::test::readFile(dir / "whole.jpg");
    ambrelo::test::writeFile(dir / "cut.jpg", whole.substr(0, whole.size() / 2));
    const Outcome o = runProgram({dir / "cut.jpg"});
    EXPECT_EQ(o.code, 0) << o.out << o.err;
    EXPECT_TRUE(contains(o.out, "1 copie web créée")) << o.out;
    EXPECT_TRUE(contains(o.out, "1 avertissement :\n  " + dir / "cut.jpg" + " : photo incomplète")) << o.out;
}

// A copies folder that cannot exist is said once, naming it and the cause,
// before any photo is decoded: no progress line, no failure per photo.
TEST(HeadlessProgram, CopiesFolderThatCannotExistIsSaidOnce) {
    struct Case {
        const char* what;
        std::string cause;
        bool readOnly = false;
    };
    const std::vector<Case> cases = {
        {"file", "un fichier porte déjà ce nom"},
        {"dangling link", "c'est un lien vers un emplacement qui n'existe pas"},
        {"mistyped first path", "n'existe pas"},
        {"read-only folder", "protégé en écriture", true},
    };
    for (const Case& c : cases) {
        TempDir dir;
        std::filesystem::create_directory(dir / "Photos");
        makeImage(dir / "Photos/a.jpg", 200, 100);
        makeImage(dir / "Photos/b.png", 200, 100);
        std::vector<std::string> args = {kProgram, "--headless", dir / "Photos"};
        std::string webDir = dir / "Photos/Ambrelo_Web";
        const std::string what = c.what;
        // A regular file already occupies the path the copies folder needs.
        if (what == "file") ambrelo::test::writeFile(webDir, "x");
        if (what == "dangling link") std::filesystem::create_symlink(dir / "gone", webDir);
        if (what == "mistyped first path") {
            // The copies folder is placed next to the first path, so a misspelled first folder
            // makes that folder impossible even though the other photos exist.
            args = {kProgram, "--headless", dir / "Phtos/a.jpg", dir / "Photos/a.jpg", dir / "Photos/b.png"};
            webDir = dir / "Phtos/Ambrelo_Web";
        }
        if (c.readOnly) {
            // Root writes everywhere: run the program as a user who cannot.
            namespace fs = std::filesystem;
            // The parent is opened to everyone so that uid 65534 can reach Photos, which it may
            // read and enter but not write.
            fs::permissions(dir.path(), fs::perms::all, fs::perm_options::add);
            fs::permissions(dir / "Photos", fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                                fs::perms::others_read | fs::perms::others_exec);
            if (::geteuid() == 0) {
                args.insert(args.begin(), {"/usr/bin/setpriv", "--reuid=65534", "--regid=65534",
                                           "--clear-groups"});
            }
        }
        std::string out;
        std::string err;
        const int code = ambrelo::test::run(args, out, err);
        EXPECT_EQ(code, 1) << c.what << "\n" << out << err;
        // The folder must appear inside « » quotes, and find equal to rfind proves it appears only
        // once.
        const std::string named = "« " + webDir + " »";
        EXPECT_TRUE(contains(err, named)) << c.what << "\n" << err;
        EXPECT_TRUE(contains(err, c.cause)) << c.what << "\n" << err;
        EXPECT_EQ(err.find(named), err.rfind(named)) << "said more than once: " << err;
        // No "[1/" line means that no photo was started.
        EXPECT_FALSE(contains(err, "[1/")) << "photos were decoded anyway: " << err;
        EXPECT_FALSE(contains(out, "échec")) << out;
    }
}

// kill -9 in the middle of a batch: no hidden copy in the web folder, and
// the next start clears whatever the killed one kept in the temporary
// folder (private copies for ImageMagick, its pixel caches).
TEST(HeadlessProgram, NothingStaysAfterAKill) {
    TempDir dir;
    namespace fs = std::filesystem;
    fs::create_directories(dir / "Photos");
    fs::create_directories(dir / "tmp");
    makeImage(dir / "Photos/p0.tga", 3000, 2000, "plasma:");
    for (int i = 1; i < 6; ++i) fs::copy_file(dir / "Photos/p0.tga", dir / ("Photos/p" + std::to_string(i) + ".tga"));
    const std::string tmp = dir / "tmp";

    // TMPDIR points at the test's own tmp folder so that every temporary file the program leaves
    // can be listed afterwards.
    auto start = [&](const std::string& target, int errFd) {
        const pid_t pid = ::fork();
        if (pid == 0) {
            ::setenv("TMPDIR", tmp.c_str(), 1);
            ::dup2(errFd, 2);
            ::freopen("/dev/null", "w", stdout);
            ::execl(kProgram, kProgram, "--headless", target.c_str(), static_cast<char*>(nullptr));
            ::_exit(127);
        }
        return pid;
    };
    int errPipe[2];
    ASSERT_EQ(::pipe(errPipe), 0);
    const pid_t pid = start(dir / "Photos", errPipe[1]);
    ::close(errPipe[1]);
    // Waiting for the second progress line, then 300 ms more, puts SIGKILL in the middle of a
    // conversion.
    std::string err = readUntil(errPipe[0], "[2/");
    ::usleep(300 * 1000);
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
    ::close(errPipe[0]);
    for (const std::string& name : listNames(dir / "Photos/Ambrelo_Web")) EXPECT_NE(name.front(), '.') << name;

    // The next start, on anything, clears what the killed one left.
    makeImage(dir / "small.png", 50, 40);
    // The second run's stderr is discarded; only its exit status and the state of tmp matter.
    const int devNull = ::open("/dev/null", O_WRONLY);
    const pid_t next = start(dir / "small.png", devNull);
    ::close(devNull);
    int status = 0;
    ::waitpid(next, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    // The message, and so front(), is evaluated only when the check fails, which is when the list
    // is not empty.
    EXPECT_TRUE(listNames(tmp).empty()) << listNames(tmp).front();
}

// Each failure reads as a few French words, one line, no name the user never
// made; the libraries' own text only with --verbose; a control character in
// a name never reaches the terminal as it is.
TEST(HeadlessProgram, FailuresSayWhyInAFewFrenchWords) {
    TempDir dir;
    ambrelo::test::writeFile(dir / "texte.jpg", "not a photo at all");
    ambrelo::test::writeFile(dir / "vide.png", "");
    makeImage(dir / "entier.png", 300, 200);
    ambrelo::test::writeFile(dir / "coupe.png", ambrelo::test::readFile(dir / "entier.png").substr(0, 60));
    makeImage(dir / "tronque.jpg", 800, 600);
    const std::string jpeg = ambrelo::test::readFile(dir / "tronque.jpg");
    ambrelo::test::writeFile(dir / "tronque.jpg", jpeg.substr(0, jpeg.size() / 2));
    // The name holds ESC and BEL control bytes, which must reach the output only in escaped form.
    const std::string hostile = dir / "a\x1b[2Jb\x07.jpg";
    ambrelo::test::writeFile(hostile, "not a photo either");
    const std::vector<std::string> files = {dir / "texte.jpg", dir / "vide.png", dir / "coupe.png",
                                            dir / "tronque.jpg", hostile};

    std::vector<std::string> args = {"--headless"};
    args.insert(args.end(), files.begin(), files.end());
    const Outcome o = runProgram(args);
    EXPECT_EQ(o.code, 1) << o.out << o.err;
    EXPECT_TRUE(contains(o.out, dir / "texte.jpg : format d'image inconnu\n")) << o.out;
    EXPECT_TRUE(contains(o.out, dir / "vide.png : fichier vide\n")) << o.out;
    EXPECT_TRUE(contains(o.out, dir / "coupe.png : fichier endommagé\n")) << o.out;
    // Control bytes in a name are printed as backslash-x escapes.
    EXPECT_TRUE(contains(o.out, dir / "a\\x1b[2Jb\\x07.jpg : format d'image inconnu\n")) << o.out;
    for (const std::string* text : {&o.out, &o.err}) {
        EXPECT_EQ(text->find('\x1b'), std::string::npos) << *text;
        EXPECT_EQ(text->find('\x07'), std::string::npos) << *text;
        std::string others = *text;  // without the test's own folder
        // Removes the test's folder from the text so that a match on "ambrelo-" can only come from
        // a temporary name of the program.
        for (std::size_t at; (at = others.find(dir.path())) != std::string::npos;) others.erase(at, dir.path().size());
        EXPECT_FALSE(contains(others, "ambrelo-")) << *text;  // no temporary file of ours
        EXPECT_FALSE(contains(*text, "magick")) << *text;
        EXPECT_FALSE(contains(*text, "WARNING")) << *text;   // library warnings stay off
        EXPECT_FALSE(contains(*text, "Premature")) << *text;
    }

    // With --verbose, each reason is followed by an indented line, where the library's own text is
    // expected.
    const Outcome verbose = runProgram({"--headless", "--verbose", dir / "texte.jpg", dir / "coupe.png"});
    EXPECT_TRUE(contains(verbose.out, dir / "texte.jpg : format d'image inconnu\n      ")) << verbose.out;
    EXPECT_TRUE(contains(verbose.out, dir / "coupe.png : fichier endommagé\n      ")) << verbose.out;
}
