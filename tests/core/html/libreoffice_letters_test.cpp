// Letters in Chinese, Arabic and Russian travel the road of a Word import:
// written as HTML, made into .doc files by LibreOffice, turned into RTF by
// LibreOffice as the editor's import does, read by our reader and converted
// to the mail's HTML. The visible text, the bold words and the link must
// arrive as written. The HTML letters (and, with Chromium, pictures of them)
// are kept in the build tree for a person to look at.

#include <gtest/gtest.h>

#include <cctype>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "core/app/child_process.h"
#include "core/html/codepage.h"
#include "core/html/rtf2html.h"
#include "html_test_support.h"
#include "support/temp_dir.h"

namespace ambrelo::html::test {
namespace {

namespace fs = std::filesystem;
using ambrelo::test::TempDir;

const char* const kLetters[] = {"zh", "ar", "ru"};

std::string slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// What a reader sees of an HTML text: its lines (whitespace collapsed, list
// items starting with a bullet), its bold passages and its links.
struct Visible {
  std::vector<std::string> lines;
  std::vector<std::string> bold;
  std::vector<std::string> links;   // href, then the text
};

class VisibleText {
 public:
  Visible read(std::string_view html) {
    for (std::size_t i = 0; i < html.size();) {
      if (html[i] == '<') {
        const std::size_t end = html.find('>', i);
        tag(html.substr(i + 1, (end == std::string_view::npos ? html.size() : end) - i - 1));
        i = end == std::string_view::npos ? html.size() : end + 1;
      } else if (html[i] == '&' && html.find(';', i) != std::string_view::npos) {
        const std::size_t end = html.find(';', i);
        entity(html.substr(i + 1, end - i - 1));
        i = end + 1;
      } else {
        text(std::string(1, html[i]));
        ++i;
      }
    }
    lineEnd();
    endBold();
    return std::move(m_out);
  }

 private:
  void tag(std::string_view t) {
    const bool closing = !t.empty() && t[0] == '/';
    std::string name(t.substr(closing ? 1 : 0, t.find_first_of(" /", closing ? 1 : 0) - (closing ? 1 : 0)));
    for (char& c : name) c = char(std::tolower(static_cast<unsigned char>(c)));
    if (name == "title") m_inTitle = !closing;
    if (name == "br" || name == "p" || name == "li" || name == "div" || name == "ul") lineEnd();
    if (name == "li" && !closing) text("\xE2\x80\xA2 ");
    if (name == "b") closing ? --m_boldDepth : ++m_boldDepth;
    const std::size_t at = t.find("href=");
    if (name == "a" && !closing && at != std::string_view::npos && at + 6 < t.size()) {
      const char quote = t[at + 5];
      const std::size_t end = t.find(quote, at + 6);
      m_href = std::string(t.substr(at + 6, end - at - 6));
      m_linkText.clear();
    }
    if (name == "a" && closing && !m_href.empty()) {
      // An anchor split by markup around it continues the same link.
      if (m_out.links.size() >= 2 && m_out.links[m_out.links.size() - 2] == m_href && m_linkContinues)
        m_out.links.back() += m_linkText;
      else
        m_out.links.insert(m_out.links.end(), {m_href, m_linkText});
      m_href.clear();
      m_linkContinues = true;
    }
  }

  void entity(std::string_view e) {
    if (e == "nbsp" || e == "emsp") return text(" ");
    if (e == "lt") return text("<");
    if (e == "gt") return text(">");
    if (e == "amp") return text("&");
    if (e == "quot") return text("\"");
    if (!e.empty() && e[0] == '#') {
      const std::u16string unit(1, char16_t(std::stoul(std::string(e.substr(1)))));
      text(toUtf8(unit));
    }
  }

  // Whitespace between bold passages neither ends nor starts one.
  void text(const std::string& s) {
    if (m_inTitle) return;
    for (char c : s) {
      const bool blank = c == ' ' || c == '\t' || c == '\r' || c == '\n';
      if (blank) {
        if (!m_line.empty() && m_line.back() != ' ') m_line += ' ';
        if (!m_bold.empty() && m_bold.back() != ' ') m_bold += ' ';
        if (!m_href.empty() && !m_linkText.empty() && m_linkText.back() != ' ') m_linkText += ' ';
        continue;
      }
      if (m_href.empty()) m_linkContinues = false;
      m_line += c;
      if (!m_href.empty()) m_linkText += c;
      if (m_boldDepth > 0) m_bold += c;
      else endBold();
    }
  }

  void endBold() {
    while (!m_bold.empty() && m_bold.back() == ' ') m_bold.pop_back();
    if (!m_bold.empty()) m_out.bold.push_back(m_bold);
    m_bold.clear();
  }

  void lineEnd() {
    while (!m_line.empty() && m_line.back() == ' ') m_line.pop_back();
    if (!m_line.empty()) m_out.lines.push_back(m_line);
    m_line.clear();
    m_linkContinues = false;
  }

  Visible m_out;
  std::string m_line, m_bold, m_href, m_linkText;
  int m_boldDepth = 0;
  bool m_inTitle = false;
  bool m_linkContinues = false;
};

// Runs LibreOffice once for all the files: starting it costs seconds.
void convertAll(const std::string& profile, const std::vector<std::string>& extra,
                const std::string& format, const std::string& outdir,
                const std::vector<std::string>& files) {
  std::vector<std::string> argv = {"soffice", "-env:UserInstallation=file://" + profile,
                                   "--headless", "--norestore", "--nolockcheck"};
  argv.insert(argv.end(), extra.begin(), extra.end());
  argv.insert(argv.end(), {"--convert-to", format, "--outdir", outdir});
  argv.insert(argv.end(), files.begin(), files.end());
  auto run = app::runChildProcess(argv, std::chrono::minutes(4));
  ASSERT_TRUE(run) << "soffice could not be started";
  ASSERT_FALSE(run->timedOut) << "soffice did not finish converting to " << format;
}

// A picture of an HTML file in headless Chromium, or why there is none.
std::string screenshot(const fs::path& html, const fs::path& png, const std::string& profile) {
  auto run = app::runChildProcess(
      {"chromium", "--headless", "--no-sandbox", "--disable-gpu", "--hide-scrollbars",
       "--user-data-dir=" + profile, "--window-size=900,500", "--screenshot=" + png.string(),
       "file://" + html.string()},
      std::chrono::minutes(2));
  if (!run) return "chromium is not installed (scripts/deps.sh test)";
  if (run->timedOut) return "chromium did not answer";
  return fs::exists(png) && fs::file_size(png) > 1000 ? "" : "chromium wrote no picture";
}

TEST(LibreOfficeLetters, ArriveAsWrittenThroughAWordImport) {
  TempDir dir;
  std::vector<std::string> html, doc;
  for (const char* name : kLetters) {
    html.push_back(dir / (std::string(name) + ".html"));
    doc.push_back(dir / ("doc/" + std::string(name) + ".doc"));
    fs::copy_file(sourceDir() + "/tests/data/html/letters/" + name + ".html", html.back());
  }
  // Probe first: without LibreOffice there is nothing to try.
  if (!app::runChildProcess({"soffice", "--version"}, std::chrono::minutes(1)))
    GTEST_SKIP() << "LibreOffice (soffice) is not installed";
  ASSERT_NO_FATAL_FAILURE(convertAll(dir / "profile", {"--infilter=HTML (StarWriter)"}, "doc",
                                     dir / "doc", html));
  ASSERT_NO_FATAL_FAILURE(convertAll(dir / "profile", {}, "rtf", dir / "rtf", doc));

  const fs::path artifacts = fs::path(AMBRELO_BINARY_DIR) / "artifacts" / "letters";
  fs::create_directories(artifacts);
  for (std::size_t k = 0; k < std::size(kLetters); ++k) {
    const char* name = kLetters[k];
    SCOPED_TRACE(name);
    const std::string rtf = slurp(dir / ("rtf/" + std::string(name) + ".rtf"));
    ASSERT_EQ(rtf.rfind("{\\rtf", 0), 0u) << "LibreOffice wrote no RTF";
    RichTextDocument editor = documentFrom(rtf);
    RecordingSink sink;
    bool warnPictures = true;
    const std::string mail = Rtf2Html(editor, warnPictures, false, sink);
    EXPECT_LE(sink.messages.size(), 1u);   // at most the foreign-character box

    const Visible written = VisibleText().read(slurp(html[k]));
    const Visible arrived = VisibleText().read(mail);
    EXPECT_EQ(arrived.lines, written.lines);
    EXPECT_EQ(arrived.bold, written.bold);
    EXPECT_EQ(arrived.links, written.links);

    const fs::path page = artifacts / ("letter_" + std::string(name) + ".html");
    std::ofstream(page, std::ios::binary)
        << "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"></head><body>\n" << mail
        << "\n</body></html>\n";
    const fs::path png = artifacts / ("letter_" + std::string(name) + ".png");
    fs::remove(png);
    const std::string missing = screenshot(page, png, dir / "chromium");
    std::cout << "[ letter ] " << page.string()
              << (missing.empty() ? "\n[ picture] " + png.string() : "\n[ picture] none: " + missing)
              << "\n";
  }
}

}  // namespace
}  // namespace ambrelo::html::test
