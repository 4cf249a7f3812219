// What the editor writes must open in a word processor: the RTF written for
// a document read from LibreOffice's own output is converted back to text by
// LibreOffice, and that text must be the editor's text.

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "core/html/codepage.h"
#include "html_test_support.h"

namespace ambrelo::html::test {
namespace {

namespace fs = std::filesystem;

std::string slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

std::string withoutCarriageReturns(std::string s) {
  std::erase(s, '\r');
  return s;
}

fs::path findSoffice() {
  const char* path = std::getenv("PATH");
  std::stringstream dirs(path ? path : "");
  for (std::string dir; std::getline(dirs, dir, ':');)
    if (!dir.empty() && ::access((fs::path(dir) / "soffice").c_str(), X_OK) == 0)
      return fs::path(dir) / "soffice";
  return {};
}

TEST(LibreOfficeRoundTrip, WrittenRtfOpensWithTheSameText) {
  const fs::path soffice = findSoffice();
  if (soffice.empty()) GTEST_SKIP() << "LibreOffice (soffice) is not installed";

  const fs::path dir = fs::temp_directory_path() / ("ambrelo_lo_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  RichTextDocument doc;
  ASSERT_TRUE(doc.LoadFile(sourceDir() + "/tests/data/html/letter_libreoffice.rtf").ok());
  ASSERT_TRUE(doc.SaveFile(dir / "message.rtf", FileType::Rtf).ok());

  // A profile of its own, so that it runs beside a user's LibreOffice and as
  // root in CI.
  const std::string command = "'" + soffice.string() + "' -env:UserInstallation=file://" +
                              (dir / "profile").string() +
                              " --headless --convert-to 'txt:Text (encoded):UTF8' --outdir '" +
                              dir.string() + "' '" + (dir / "message.rtf").string() +
                              "' > '" + (dir / "soffice.log").string() + "' 2>&1";
  const int status = std::system(command.c_str());
  const std::string converted = slurp(dir / "message.txt");
  const std::string log = slurp(dir / "soffice.log");
  std::error_code ec;
  fs::remove_all(dir, ec);
  ASSERT_EQ(status, 0) << log;

  std::string text = withoutCarriageReturns(converted);
  if (text.rfind("\xEF\xBB\xBF", 0) == 0) text.erase(0, 3);
  while (!text.empty() && text.back() == '\n') text.pop_back();
  EXPECT_EQ(text, withoutCarriageReturns(toUtf8(doc.Text())));
}

}  // namespace
}  // namespace ambrelo::html::test
