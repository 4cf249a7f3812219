/*
 * Tests writeRtf and the RTF views of a RichTextDocument. Most checks write a document, read it
 * back with readRtf and require the same text and an equal document; this covers a fixture letter,
 * a hand-built document using many features, hyperlinks and an empty document. Other tests search
 * the output for the control words a rich-edit control would emit, and check that a one-character
 * selection's RTF tells a literal question mark from a foreign character.
 */
#include "core/html/rtf_writer.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "core/html/codepage.h"
#include "html_test_support.h"

namespace ambrelo::html::test {
namespace {

// Substring test used to look for pieces of the generated RTF.
bool has(const std::string& s, const std::string& what) { return s.find(what) != std::string::npos; }

// Reading what the writer wrote must give the same document.
void expectRoundTrip(const RichText& doc) {
  const std::string rtf = writeRtf(doc);
  auto again = readRtf(rtf);
  ASSERT_TRUE(again.ok());
  // The texts are compared first so a mismatch prints readable UTF-8, then whole-document equality
  // catches any other difference; the written RTF is printed with each failure.
  EXPECT_EQ(toUtf8(again.value().units()), toUtf8(doc.units())) << rtf;
  EXPECT_TRUE(again.value() == doc) << rtf;
}

TEST(RtfWriter, RoundTripOfAWordProcessorDocument) {
  std::ifstream in(sourceDir() + "/tests/data/html/letter_libreoffice.rtf", std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  auto doc = readRtf(s.str());
  ASSERT_TRUE(doc.ok());
  expectRoundTrip(doc.value());
}

TEST(RtfWriter, RoundTripOfEveryFeature) {
  RichText doc;
  CharFormat arial;
  CharFormat sim{"SimSun", 134, 21, 0x0000FF, true, false, true, {}, VerticalPosition::Superscript, true};
  CharFormat greek{"Greek \xCE\xB1", 161, 24, 0x00FF00, false, true, false, {}, VerticalPosition::Subscript,
                   false};
  CharFormat odd{"Odd", 0, 20, 0x123456, true, true, true, {}, VerticalPosition::Baseline, false};
  // intern returns a handle for each format, and the append calls take those handles rather than
  // the formats themselves.
  const auto a = doc.intern(arial), s = doc.intern(sim), g = doc.intern(greek), o = doc.intern(odd);
  doc.append(u"Plain {braces} \\ back\tslash \u00e9\u20ac", a, Alignment::Left);
  doc.append(u"\u4e2d\u6587 \u00e9", s, Alignment::Left);   // GB2312 bytes, then \u
  doc.appendLineEnd(s, Alignment::Left);
  doc.append(u"\u03b1\u03b2 \U0001F600 \u000b", g, Alignment::Center);
  doc.appendLineEnd(g, Alignment::Center);
  doc.appendLineEnd(o, Alignment::Right);
  // The length is given explicitly so the leading NUL byte is kept; the data also holds braces and
  // a backslash, which the writer must escape or write raw.
  Picture p{"wmetafile", 8, 10, 20, 150, 300, 50, 75, std::string("\0\x01\xff{}\\", 6)};
  doc.appendPicture(p, o, Alignment::Left);
  doc.append(u"end", o, Alignment::Left);
  doc.appendLineEnd(a, Alignment::Left);   // the text itself ends with a line end
  expectRoundTrip(doc);
  // An empty document must round-trip as well.
  expectRoundTrip(RichText{});
}

// A hyperlink is written as a field around its text; the formatting inside
// the field must not leak into the text after it.
TEST(RtfWriter, RoundTripOfLinks) {
  RichText doc;
  CharFormat plain, link, boldLink;
  // The URL contains quotes, a backslash and braces, all special either in RTF or inside the
  // quoted HYPERLINK argument, so the writer must escape them in the field instruction.
  link.link = "https://a.fr/\xC3\xA9t\xC3\xA9?q=\"x\"&r=\\{}";
  link.underline = true;
  // boldLink shares the URL but adds bold, so two adjacent runs have the same link with different
  // formatting.
  boldLink = link;
  boldLink.bold = true;
  const auto p = doc.intern(plain), l = doc.intern(link), b = doc.intern(boldLink);
  doc.append(u"a", l, Alignment::Left);
  doc.append(u"b", b, Alignment::Left);
  doc.appendLineEnd(p, Alignment::Left);
  doc.append(u"c\u4e2d", l, Alignment::Left);
  // Plain d directly after a link run checks that the field's formatting does not leak past the
  // field.
  doc.append(u"d", p, Alignment::Left);
  expectRoundTrip(doc);
  EXPECT_TRUE(has(writeRtf(doc), "{\\field{\\*\\fldinst HYPERLINK \"https://a.fr/")) << writeRtf(doc);
}

TEST(RtfWriter, WritesWhatARichEditControlWrites) {
  RichTextDocument doc = documentFrom(rtfDoc("\\cf1 r\\cf0\\ul u\\ulnone  \\'e9\\u945?\\qc c"));
  const std::string whole = doc.TextRTF();
  // rfind with start position 0 can only match at the beginning, so this is a starts-with test.
  EXPECT_EQ(whole.rfind("{\\rtf1\\ansi\\ansicpg1252", 0), 0u) << whole;
  for (const char* piece : {"{\\fonttbl{\\f0\\fnil\\fcharset0 Arial;}}", "{\\colortbl ;\\red255\\green0\\blue0;}",
                            "\\pard\\qc", "\\cf1", "\\ul u\\ulnone", "\\'e9", "\\u945?", "\\f0\\fs20", "\\par"})
    EXPECT_TRUE(has(whole, piece)) << piece << " in " << whole;

  doc.setSelStart(1);
  // Selects the single unit at index 1, which is the underlined u.
  doc.setSelLength(1);   // "u"
  const std::string underlined = doc.SelRTF();
  EXPECT_TRUE(has(underlined, "\\ul\\")) << underlined;
  EXPECT_TRUE(has(underlined, " u}")) << underlined;        // no paragraph mark of its own
  EXPECT_FALSE(has(underlined, "\\par\r\n")) << underlined;
}

TEST(RtfWriter, OnePositionTellsAQuestionMarkFromAForeignCharacter) {
  RichTextDocument doc = documentFrom(rtfDoc("?\\u945?\\f2\\'d6\\'d0"));
  const std::pair<int, const char*> expected[] = {{0, " ?}"}, {1, "\\u945?}"}, {2, "\\'d6\\'d0}"}};
  for (const auto& [start, tail] : expected) {
    doc.setSelStart(start);
    doc.setSelLength(1);
    EXPECT_EQ(doc.SelText(), u"?");
    EXPECT_TRUE(has(doc.SelRTF(), tail)) << doc.SelRTF();
  }
  doc.setSelStart(1);
  doc.setSelLength(1);
  EXPECT_FALSE(has(doc.SelRTF(), " ?}"));
}

}  // namespace
}  // namespace ambrelo::html::test
