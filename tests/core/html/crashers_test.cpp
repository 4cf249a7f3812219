// Replays every input that once made the RTF fuzz target fail: each must read
// without fault, survive a write and a second read unchanged, and convert.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "core/html/rtf2html.h"
#include "core/html/rtf_writer.h"
#include "html_test_support.h"

namespace ambrelo::html::test {
namespace {

TEST(RtfCrashers, ReplayCleanly) {
  const std::filesystem::path dir = sourceDir() + "/tests/fuzz/crashers/rtf";
  int replayed = 0;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    if (!entry.is_regular_file()) continue;
    SCOPED_TRACE(entry.path().filename().string());
    std::ifstream in(entry.path(), std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    auto doc = readRtf(s.str());
    ++replayed;
    if (!doc) continue;
    auto again = readRtf(writeRtf(doc.value()));
    ASSERT_TRUE(again.ok());
    EXPECT_TRUE(again.value() == doc.value());
    RichTextDocument editor(std::move(doc.value()));
    RecordingSink sink;
    bool warn = true;
    const std::string html = Rtf2Html(editor, warn, false, sink);
    EXPECT_EQ(html.empty(), editor.Text().empty());
  }
  EXPECT_GT(replayed, 0) << "no crasher found in " << dir;
}

}  // namespace
}  // namespace ambrelo::html::test
