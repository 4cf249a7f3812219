/*
 * Drives RichTextDocument the way a rich-edit control is driven: positions and selected text,
 * clamping, typing over a selection, style and alignment commands, and loading and saving message
 * files. Each test builds its document with documentFrom(rtfDoc(...)) and moves the selection with
 * select, which sets the start before the length.
 */
#include "core/html/rich_text_document.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "core/html/codepage.h"
#include "html_test_support.h"
#include "support/temp_dir.h"

namespace ambrelo::html::test {
namespace {

namespace fs = std::filesystem;
using ambrelo::test::TempDir;

void select(RichTextBox& box, std::int64_t start, std::int64_t length) {
  box.setSelStart(start);
  box.setSelLength(length);
}

std::string slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// rtfDoc's final \par leaves no break in Text, and the picture stands as one space.
TEST(RichTextDocument, PositionsReadAsTheConverterExpects) {
  RichTextDocument doc = documentFrom(rtfDoc("a\\par b{\\pict\\pngblip 00}\\u945?"));
  EXPECT_EQ(doc.Text(), u"a\r\nb \u03b1");
  // Positions index Text's UTF-16 units, with the break \r\n at 1 and 2. A one-unit read at 1
  // gives "\n" and at 2 gives nothing. The picture at 4 reads as a space and α at 5 reads as "?".
  const std::pair<std::int64_t, std::u16string> reads[] = {
      {0, u"a"}, {1, u"\n"}, {2, u""}, {3, u"b"}, {4, u" "}, {5, u"?"}, {6, u""}};
  for (const auto& [start, text] : reads) {
    select(doc, start, 1);
    EXPECT_EQ(doc.SelText(), text) << start;
  }
  select(doc, 0, 4);
  EXPECT_EQ(doc.SelText(), u"a\r\nb");
  select(doc, -5, 100);   // clamped like a rich-edit control
  EXPECT_EQ(doc.SelStart(), 0);
  // The length clamps to the 6 units of Text.
  EXPECT_EQ(doc.SelLength(), 6);
}

// The inserted text takes the format of the replaced "cd" and every \n becomes \r\n.
TEST(RichTextDocument, TypingReplacesTheSelectionInItsFormat) {
  RichTextDocument doc = documentFrom(rtfDoc("ab\\b cd\\b0 ef"));
  select(doc, 2, 2);          // "cd", bold
  doc.setSelText(u"X\nY\r\nZ");
  EXPECT_EQ(doc.Text(), u"abX\r\nY\r\nZef");
  // 2 + the 7 units of "X\r\nY\r\nZ" = 9, and the caret is left after the insertion.
  EXPECT_EQ(doc.SelStart(), 9);
  EXPECT_EQ(doc.SelLength(), 0);
  select(doc, 2, 1);
  EXPECT_TRUE(doc.SelBold());
  select(doc, 0, 1);
  EXPECT_FALSE(doc.SelBold());
}

TEST(RichTextDocument, StyleCommandsOnSelectionAndCaret) {
  RichTextDocument doc = documentFrom(rtfDoc("abc"));
  select(doc, 1, 1);
  doc.setSelBold(true);
  doc.setSelUnderline(true);
  select(doc, 0, 3);
  EXPECT_FALSE(doc.SelBold());   // the first character decides
  select(doc, 1, 1);
  EXPECT_TRUE(doc.SelBold());
  EXPECT_TRUE(doc.SelUnderline());
  EXPECT_FALSE(doc.SelItalic());

  select(doc, 3, 0);             // a caret: the next typed text is italic
  doc.setSelItalic(true);
  doc.setSelText(u"d");
  select(doc, 3, 1);
  EXPECT_TRUE(doc.SelItalic());
  select(doc, 2, 1);
  EXPECT_FALSE(doc.SelItalic());
}

TEST(RichTextDocument, AlignmentIsPerParagraph) {
  RichTextDocument doc = documentFrom(rtfDoc("one\\par two\\par three"));
  select(doc, 5, 2);   // inside "two" only
  doc.setSelAlignment(2);
  // "one" spans 0-2, its break 3-4, "two" 5-7, its break 8-9 and "three" starts at 10; only the
  // paragraph touched by the selection changed.
  const std::pair<std::int64_t, int> expected[] = {{0, 0}, {5, 2}, {7, 2}, {10, 0}};
  for (const auto& [start, align] : expected) {
    select(doc, start, 0);
    doc.setSelLength(1);
    EXPECT_EQ(doc.SelAlignment(), align) << start;
  }
  doc.setSelAlignment(7);   // out of range: nothing changes
  select(doc, 5, 1);
  EXPECT_EQ(doc.SelAlignment(), 2);

  select(doc, 3, 2);        // joining "one" and "two" keeps the first one's alignment
  doc.setSelText(u"");
  // With the break at 3-4 removed, position 4 is the "w" of "two", now part of the first
  // paragraph.
  select(doc, 4, 1);
  EXPECT_EQ(doc.SelAlignment(), 0);
}

TEST(RichTextDocument, SaveAndLoadMessageFiles) {
  TempDir dir;
  RichTextDocument doc = documentFrom(rtfDoc("\\b caf\\'e9\\b0\\par \\qc \\u945?"));
  ASSERT_TRUE(doc.SaveFile(dir / "message.rtf", FileType::Rtf).ok());
  ASSERT_TRUE(doc.SaveFile(dir / "message.txt", FileType::Text).ok());
  // The text file holds Text in UTF-8, with no trailing break.
  EXPECT_EQ(slurp(dir / "message.txt"), "caf\xC3\xA9\r\n\xCE\xB1");

  RichTextDocument loaded;
  ASSERT_TRUE(loaded.LoadFile(dir / "message.rtf").ok());
  EXPECT_TRUE(loaded.document() == doc.document());

  ASSERT_TRUE(loaded.LoadFile(dir / "message.txt").ok());   // not RTF: plain text
  EXPECT_EQ(loaded.Text(), u"caf\u00e9\r\n\u03b1");

  // "caf" followed by the lone byte E9 is not valid UTF-8, so it is read as single-byte text, and
  // its bare \n comes back as \r\n.
  std::ofstream(dir / "latin1.txt", std::ios::binary) << "caf\xE9\n";
  ASSERT_TRUE(loaded.LoadFile(dir / "latin1.txt").ok());
  EXPECT_EQ(loaded.Text(), u"caf\u00e9\r\n");
}

// A failed load keeps the content and a failed save creates no folder. A save over an existing
// file must leave exactly TextRTF() and no ".part" file beside it.
TEST(RichTextDocument, FileErrorsAreReportedAndLeaveNothingBehind) {
  TempDir dir;
  RichTextDocument doc = documentFrom(rtfDoc("x"));
  auto missing = doc.LoadFile(dir / "absent.rtf");
  ASSERT_FALSE(missing.ok());
  EXPECT_EQ(missing.error().code, ErrorCode::Io);
  EXPECT_EQ(doc.Text(), u"x");   // the content stays

  auto nowhere = doc.SaveFile(dir / "no/such/folder.rtf", FileType::Rtf);
  ASSERT_FALSE(nowhere.ok());
  EXPECT_EQ(nowhere.error().code, ErrorCode::Io);
  EXPECT_FALSE(fs::exists(dir / "no"));

  std::ofstream(dir / "keep.rtf") << "old";
  ASSERT_TRUE(doc.SaveFile(dir / "keep.rtf", FileType::Rtf).ok());   // replaced whole
  EXPECT_EQ(slurp(dir / "keep.rtf"), doc.TextRTF());
  EXPECT_FALSE(fs::exists(dir / "keep.rtf.part"));
}

}  // namespace
}  // namespace ambrelo::html::test
