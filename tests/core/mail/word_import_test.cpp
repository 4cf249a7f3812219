// Importing a Word document through LibreOffice: the real program for a real
// document and a damaged one (each run costs seconds, so they are few), small
// stand-in scripts for the logic around it (refusals, a missing program, the
// time-out, what counts as output).

#include "core/mail/word_import.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "core/app/child_process.h"
#include "core/html/rtf_reader.h"
#include "support/temp_dir.h"

namespace ambrelo::mail {
namespace {

namespace fs = std::filesystem;
using test::TempDir;

const std::string kOle2Magic("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
// Enough of a Word 97 file to be handed over: the compound file's signature
// and the name of its main stream.
const std::string kWordLike = kOle2Magic + std::string(504, '\0') + std::string("W\0o\0r\0d\0D\0o\0c\0u\0m\0e\0n\0t\0", 24);

std::string slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

void spit(const std::string& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

std::string findSoffice() {
    const char* path = std::getenv("PATH");
    std::stringstream dirs(path ? path : "");
    for (std::string dir; std::getline(dirs, dir, ':');) {
        if (!dir.empty() && ::access((fs::path(dir) / "soffice").c_str(), X_OK) == 0) return dir + "/soffice";
    }
    return {};
}

bool isEmptyFolder(const std::string& path) { return fs::is_empty(path); }

// A shell script standing in for soffice.
std::string writeScript(const TempDir& dir, const std::string& name, const std::string& body) {
    const std::string path = dir / name;
    spit(path, "#!/bin/sh\n" + body);
    ::chmod(path.c_str(), 0700);
    return path;
}

// True while `pid` is a live process (a zombie waiting for its parent counts
// as ended).
bool isRunning(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(stat, line)) return false;
    const std::size_t close = line.rfind(')');
    return close != std::string::npos && close + 2 < line.size() && line[close + 2] != 'Z';
}

// The RTF the editor would hand over, converted by LibreOffice into a Word
// 97 document, made once per process and only for the tests that need it.
class WordImport : public ::testing::Test {
protected:
    static void TearDownTestSuite() {
        delete s_fixtures;
        s_fixtures = nullptr;
    }

    // Skips the test without LibreOffice; otherwise makes the document.
    void requireLibreOffice() {
        s_soffice = findSoffice();
        if (s_soffice.empty()) GTEST_SKIP() << "LibreOffice (soffice) is not installed";
        if (s_fixtures) return;
        s_fixtures = new TempDir;
        const std::string rtf =
            "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fswiss Arial;}}\\f0\\fs24 "
            "\\'c9t\\'e9 \\'e0 No\\'ebl : {\\b tr\\'e8s important}.\\par}";
        spit(*s_fixtures / "letter.rtf", rtf);
        Result<app::ChildOutcome> made = app::runChildProcess(
            {s_soffice, "-env:UserInstallation=file://" + (*s_fixtures / "profile"), "--headless",
             "--convert-to", "doc:MS Word 97", "--outdir", s_fixtures->path(), *s_fixtures / "letter.rtf"},
            std::chrono::minutes(3));
        ASSERT_TRUE(made.ok() && made->exited) << "LibreOffice could not make the fixture";
        s_document = *s_fixtures / "letter.doc";
        ASSERT_EQ(slurp(s_document).substr(0, 8), kOle2Magic) << "the fixture is not a Word 97 file";
    }

    WordImportOptions options(const std::string& program = "soffice") const {
        WordImportOptions o;
        o.program = program;
        o.tempRoot = work.path();
        return o;
    }

    static std::string s_soffice;
    static std::string s_document;
    static TempDir* s_fixtures;

    TempDir dir;   // the user's documents
    TempDir work;  // where the import makes its private folder
};

std::string WordImport::s_soffice;
std::string WordImport::s_document;
TempDir* WordImport::s_fixtures = nullptr;

void expectError(const Result<std::string>& result, WordImportError code, const std::string& what) {
    ASSERT_FALSE(result.ok()) << what;
    EXPECT_EQ(result.error().code, code) << what << ": " << result.error().message;
    EXPECT_EQ(result.error().message, wordImportMessage(code)) << what;
}

// A hostile name (spaces, quotes, a leading dash, shell syntax) changes
// nothing: the text and the bold come back, and nothing is left behind.
TEST_F(WordImport, WordDocumentComesBackAsRtfWithItsTextAndBold) {
    requireLibreOffice();
    if (HasFatalFailure() || IsSkipped()) return;
    const std::string hostile = dir / "-n 'x\" $(touch pwned) ; rm -rf y.doc";
    fs::copy_file(s_document, hostile);
    Result<std::string> rtf = importWordDocument(hostile, options(s_soffice));
    ASSERT_TRUE(rtf.ok()) << rtf.error().message;
    html::Result<html::RichText> text = html::readRtf(*rtf);
    ASSERT_TRUE(text.ok());
    const std::u16string& units = text.value().units();
    const std::size_t plain = units.find(u"Été à Noël");
    const std::size_t bold = units.find(u"très important");
    ASSERT_NE(plain, std::u16string::npos);
    ASSERT_NE(bold, std::u16string::npos);
    EXPECT_FALSE(text.value().format(plain).bold);
    for (std::size_t i = bold; i < bold + 14; ++i) EXPECT_TRUE(text.value().format(i).bold) << i;
    EXPECT_FALSE(fs::exists(dir / "pwned"));
    EXPECT_FALSE(fs::exists("pwned"));
    EXPECT_TRUE(fs::exists(hostile));
    EXPECT_TRUE(isEmptyFolder(work.path()));
}

TEST_F(WordImport, DamagedWordDocumentFails) {
    requireLibreOffice();
    if (HasFatalFailure() || IsSkipped()) return;
    std::string damaged = slurp(s_document);
    // The first sector of the allocation table (named at offset 76 of the
    // header) is overwritten: the header and the stream names stay, but no
    // stream can be followed. Where that sector lies depends on the fonts
    // LibreOffice found when it wrote the fixture, hence the lookup.
    ASSERT_GT(damaged.size(), 1024U);
    const auto byte = [&](std::size_t i) { return static_cast<std::uint32_t>(static_cast<unsigned char>(damaged[i])); };
    const std::uint32_t fatSector = byte(76) | byte(77) << 8 | byte(78) << 16 | byte(79) << 24;
    const std::size_t at = (static_cast<std::size_t>(fatSector) + 1) * 512;
    ASSERT_LE(at + 512, damaged.size());
    damaged.replace(at, 512, 512, 'A');
    spit(dir / "damaged.doc", damaged);
    expectError(importWordDocument(dir / "damaged.doc", options(s_soffice)), kWordConversionFailed, "damaged");
    EXPECT_TRUE(isEmptyFolder(work.path()));
}

// Files that are no word processor's never reach the program.
TEST_F(WordImport, NonWordFilesAreRefusedBeforeAnyProgramRuns) {
    const std::string marker = dir / "ran";
    const std::string program = writeScript(dir, "soffice", "touch '" + marker + "'\n");
    spit(dir / "text.doc", "Bonjour, ceci est du texte.\n");
    spit(dir / "empty.doc", "");
    spit(dir / "page.doc", "<html><body><img src=\"http://example.com/x.png\"></body></html>");
    spit(dir / "picture.doc", "\x89PNG\r\n\x1a\n" + std::string(100, '\0'));
    // A compound file without a Word stream: a spreadsheet, or junk after
    // the signature, which LibreOffice would read as plain text.
    spit(dir / "sheet.doc", kOle2Magic + std::string(504, '\0') + std::string("W\0o\0r\0k\0b\0o\0o\0k\0", 16));
    spit(dir / "junk.doc", kOle2Magic + std::string(4096, '\x13'));
    for (const char* name : {"text.doc", "empty.doc", "page.doc", "picture.doc", "sheet.doc", "junk.doc"}) {
        expectError(importWordDocument(dir / name, options(program)), kWordConversionFailed, name);
    }
    expectError(importWordDocument(dir / "vanished.doc", options(program)), kWordFileUnreadable, "vanished");
    fs::create_directory(dir / "folder.doc");
    expectError(importWordDocument(dir / "folder.doc", options(program)), kWordFileUnreadable, "folder");
    EXPECT_FALSE(fs::exists(marker));
    EXPECT_TRUE(isEmptyFolder(work.path()));
}

TEST_F(WordImport, MissingLibreOfficeIsToldAsSuch) {
    spit(dir / "letter.doc", kWordLike);
    for (const std::string& program : {std::string("ambrelo-no-such-soffice"), dir / "nowhere/soffice"}) {
        const Result<std::string> result = importWordDocument(dir / "letter.doc", options(program));
        expectError(result, kWordNotInstalled, program);
        EXPECT_STREQ(result.error().message.c_str(),
                     "Impossible d'importer ce document : aucun traitement de texte n'est installé.");
    }
    EXPECT_TRUE(isEmptyFolder(work.path()));
}

// A program that never finishes is killed at the time-out, together with
// what it started.
TEST_F(WordImport, TimeOutKillsTheWholeProcessGroup) {
    spit(dir / "letter.doc", kWordLike);
    const std::string pids = dir / "pids";
    const std::string program =
        writeScript(dir, "soffice", "sleep 300 &\necho $$ $! > '" + pids + "'\nwait\n");
    WordImportOptions o = options(program);
    // Long enough for the stand-in to start on a loaded machine.
    o.timeout = std::chrono::seconds(3);
    expectError(importWordDocument(dir / "letter.doc", o), kWordTimedOut, "timeout");
    std::istringstream started(slurp(pids));
    pid_t shell = 0;
    pid_t helper = 0;
    ASSERT_TRUE(started >> shell >> helper);
    EXPECT_FALSE(isRunning(shell));
    // The helper is reaped by whoever adopted it; it must at least be dead,
    // once the signal sent to its group has reached it.
    for (int i = 0; i < 100 && isRunning(helper); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    EXPECT_FALSE(isRunning(helper));
    EXPECT_TRUE(isEmptyFolder(work.path()));
}

// What the program is given, and what counts as its result. The stand-in
// records its arguments and the private folder's mode, then writes the
// output named after our copy (or not).
TEST_F(WordImport, ArgumentsAndOutput) {
    spit(dir / "my letter.doc", kWordLike);
    const std::string seen = dir / "seen";
    const std::string record = "for a in \"$@\"; do printf '%s\\n' \"$a\" >> '" + seen +
                               "'; done\nfor a; do last=$a; done\nfolder=$(dirname \"$last\")\n"
                               "stat -c %a \"$folder\" >> '" + seen + "'\n";
    struct Case {
        const char* name;
        std::string writes;  // into the output folder, as document.rtf; empty: nothing
        bool ok;
    };
    const Case cases[] = {
        {"good", "{\\rtf1 Bonjour}", true},
        {"nothing", "", false},
        {"not rtf", "Bonjour", false},
    };
    for (const Case& c : cases) {
        fs::remove(seen);
        std::string body = record;
        if (!c.writes.empty()) body += "printf '%s' '" + c.writes + "' > \"$folder/document.rtf\"\n";
        const std::string program = writeScript(dir, "soffice", body);
        const Result<std::string> result = importWordDocument(dir / "my letter.doc", options(program));
        if (c.ok) {
            ASSERT_TRUE(result.ok()) << c.name;
            EXPECT_EQ(*result, c.writes);
        } else {
            expectError(result, kWordConversionFailed, c.name);
        }
        EXPECT_TRUE(isEmptyFolder(work.path())) << c.name;
    }
    std::vector<std::string> args;
    std::istringstream lines(slurp(seen));
    for (std::string line; std::getline(lines, line);) args.push_back(line);
    ASSERT_GE(args.size(), 4U);
    const std::string copy = args[args.size() - 2];
    EXPECT_EQ(fs::path(copy).filename(), "document.doc");  // our name, not the user's
    // In a folder of its own right inside the work folder.
    EXPECT_EQ(fs::path(copy).parent_path().parent_path(), fs::path(work.path()).parent_path());
    EXPECT_EQ(args.back(), "700");
    EXPECT_EQ(args[0].rfind("-env:UserInstallation=file://" + work.path(), 0), 0U) << args[0];
    EXPECT_NE(std::find(args.begin(), args.end(), "--headless"), args.end());
}

}  // namespace
}  // namespace ambrelo::mail
