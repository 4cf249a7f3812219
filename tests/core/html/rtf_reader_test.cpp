/*
 * Tests readRtf, which turns RTF bytes into a RichText made of UTF-16 units, with a character
 * format and a paragraph alignment for each unit. One test reads a whole word-processor letter
 * from a fixture file. Two parameterised tables check the decoded text of many small inputs and
 * the script-specific associated properties. Single tests cover refusal of input that is not RTF,
 * very deep nesting, formats scoped by groups, and picture extraction. The helpers read fixtures
 * as raw bytes, convert units to UTF-8 for comparison, and find a needle's unit index so that
 * format and alignment lookups follow the text rather than hard-coded positions.
 */
#include "core/html/rtf_reader.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "core/html/codepage.h"
#include "html_test_support.h"

namespace ambrelo::html::test {
namespace {

std::string readFixture(const std::filesystem::path& p) {
  // Binary mode keeps CR LF pairs and high bytes exactly as stored, so the reader sees the file's
  // own line ends and code-page bytes.
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  // If the file cannot be opened, nothing is inserted and the result is an empty string, which
  // readRtf refuses as NotRtf, so the caller's ASSERT_TRUE reports the problem.
  s << in.rdbuf();
  return s.str();
}

// Expectations are written as UTF-8 literals, so the UTF-16 units are converted before comparing,
// and a mismatch prints as readable text.
std::string textOf(const RichText& doc) { return toUtf8(doc.units()); }

// The first unit of `needle` in the document's text.
std::size_t at(const RichText& doc, const std::string& needle) {
  // The search runs on the UTF-16 units, so the index it returns is the same kind of index that
  // format() and alignment() take.
  const std::size_t i = doc.units().find(fromUtf8(needle));
  EXPECT_NE(i, std::u16string::npos) << needle;
  // A missing needle falls back to index 0 so the caller still has a valid position; the EXPECT_NE
  // above has already recorded the failure with the needle's text.
  return i == std::u16string::npos ? 0 : i;
}

TEST(RtfReader, WordProcessorDocument) {
  auto read = readRtf(readFixture(sourceDir() + "/tests/data/html/letter_libreoffice.rtf"));
  ASSERT_TRUE(read.ok());
  const RichText& doc = read.value();
  // Paragraphs end in CR LF and the last paragraph has no mark of its own; each bullet and each
  // table cell is followed by a tab.
  EXPECT_EQ(textOf(doc),
            "Bonjour H\xC3\xA9l\xC3\xA8ne,\r\n"
            "Voici les photos de notre s\xC3\xA9jour \xC3\xA0 Annecy, avec un peu de couleur et "
            "l'euro : 20 \xE2\x82\xAC.\r\n"
            "Un titre centr\xC3\xA9\r\n"
            "\xC3\x80 droite \xE2\x80\x94 \xC2\xAB\xC2\xA0guillemets\xC2\xA0\xC2\xBB et "
            "\xCE\xB1 \xCE\xB2 \xCE\xB3.\r\n"
            "\xE2\x80\xA2\tpremier point\r\n\xE2\x80\xA2\tsecond point\r\n"
            "case 1\tcase 2\r\ncase 3\tcase 4\r\n"
            "Fin du message.");
  // Index 0 is the first unit, so these lines check the document's opening run.
  EXPECT_EQ(doc.format(0).fontName, "Arial");
  EXPECT_EQ(doc.format(0).halfPoints, 24);
  // Together with the next line, this checks that bold stops exactly at the end of the word rather
  // than running on into the following text.
  EXPECT_TRUE(doc.format(at(doc, "photos")).bold);
  EXPECT_FALSE(doc.format(at(doc, " de notre")).bold);
  EXPECT_TRUE(doc.format(at(doc, "s\xC3\xA9jour")).italic);
  EXPECT_TRUE(doc.format(at(doc, "Annecy")).underline);
  EXPECT_EQ(doc.format(at(doc, "Voici")).fontName, "Times New Roman");
  EXPECT_EQ(doc.format(at(doc, "Voici")).halfPoints, 22);
  // The colour is compared as one packed integer taken from the document's colour table.
  EXPECT_EQ(doc.format(at(doc, "un peu")).color, 0x0000C0u);
  // Alignment belongs to the paragraph, so any unit of the centred title line gives Center.
  EXPECT_EQ(doc.alignment(at(doc, "Un titre")), Alignment::Center);
  EXPECT_EQ(doc.alignment(at(doc, "droite")), Alignment::Right);
  EXPECT_EQ(doc.alignment(at(doc, "Fin")), Alignment::Left);
}

// One row of the text table; its name becomes the test's name and appears in failure output.
struct Case {
  const char* name;
  std::string rtf;
  std::string text;   // UTF-8, CR LF line ends
};

// With this overload gtest prints only the case name when a parameterised test fails, instead of a
// byte dump of the struct.
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class RtfReaderText : public ::testing::TestWithParam<Case> {};

// Only the text is compared here; formatting is checked elsewhere.
TEST_P(RtfReaderText, ReadsTheText) {
  auto read = readRtf(GetParam().rtf);
  ASSERT_TRUE(read.ok());
  EXPECT_EQ(textOf(read.value()), GetParam().text);
}

const Case kTextCases[] = {
    {"LineAndTab", "{\\rtf1 a\\line b\\tab c\\par}", "a\r\nb\tc"},
    {"LastParagraphMarkIsNotText", "{\\rtf1 a\\par\\par}", "a\r\n"},
    {"EscapedSymbols", "{\\rtf1 \\{\\}\\\\\\~x}", "{}\\\xC2\xA0x"},
    {"CodePageOfTheDocument", "{\\rtf1\\ansi\\ansicpg1251 \\'c0\xc1}", "\xD0\x90\xD0\x91"},
    {"MacCharacterSet", "{\\rtf1\\mac \\'8e}", "\xC3\xA9"},
    {"HebrewLastLetterKept", "{\\rtf1{\\fonttbl{\\f0\\fcharset177 David;}}\\f0\\'e2\\'e2}", "\xD7\x92\xD7\x92"},
    {"CodePageOfTheFont", "{\\rtf1{\\fonttbl{\\f1\\fcharset134 SimSun;}}\\f1\\'d6\\'d0}", "\xE4\xB8\xAD"},
    {"UnicodeSkipsItsFallback", "{\\rtf1\\uc2\\u945\\'e1\\'e1b}", "\xCE\xB1" "b"},
    {"UnicodeWithoutFallback", "{\\rtf1\\uc0\\u945 b}", "\xCE\xB1" "b"},
    {"NegativeUnicode", "{\\rtf1\\u-10179?\\u-8704?}", "\xF0\x9F\x98\x80"},
    {"UnknownOptionalDestination", "{\\rtf1{\\*\\unknown hidden}shown}", "shown"},
    {"InfoAndHeaderSkipped", "{\\rtf1{\\info{\\title T}}{\\header H}x}", "x"},
    {"FieldResultKept", "{\\rtf1{\\field{\\*\\fldinst HYPERLINK \"x\"}{\\fldrslt link}}}", "link"},
    {"TableFlattened", "{\\rtf1\\trowd a\\cell b\\cell\\row c}", "a\tb\r\nc"},
    {"ListTextKept", "{\\rtf1{\\listtext\\'95\\tab}item\\par}", "\xE2\x80\xA2\titem"},
    {"StylesheetSkipped", "{\\rtf1{\\stylesheet{\\s1 Heading;}}x}", "x"},
    {"JunkAround", "junk{\\rtf1 abc}trailing{\\b x}", "abc"},
    {"Truncated", "{\\rtf1 abc\\b de", "abcde"},
    {"TruncatedEscape", "{\\rtf1 ab\\'", "ab"},
    {"TruncatedControl", "{\\rtf1 ab\\", "ab"},
    {"ExtraClosingBraces", "{\\rtf1 a}}}b", "a"},
    {"MissingClosingBraces", "{\\rtf1 {{{a", "a"},
    {"BadHexEscape", "{\\rtf1 a\\'zzb}", "azzb"},
    {"HugeNumbers", "{\\rtf1\\fs99999999999999999999 a\\u99999999999 \\cf-99999999999 b}", "a\xEF\xBF\xBF" "b"},
    {"HugeBinIsBounded", "{\\rtf1 a\\bin99999999999 xyz}", "a"},
    {"ControlCharactersAreNotLineEnds", "{\\rtf1 a\\'0d\\'0ab\\u10?c}", "abc"},
    // A lead byte of the font's double-byte code page takes the next byte,
    // escaped or written as a plain character, as its trail.
    {"ShiftJisTrailAsPlainCharacter",
     "{\\rtf1{\\fonttbl{\\f1\\fcharset128 MS Mincho;}}\\f1\\'81A\\'90^\\'83e\\'83X\\'83g}",
     "\xE3\x80\x81\xE7\x9C\x9F\xE3\x83\x86\xE3\x82\xB9\xE3\x83\x88"},
    {"ShiftJisTrailAsEscapedBackslash", "{\\rtf1{\\fonttbl{\\f1\\fcharset128 MS Mincho;}}\\f1\\'95\\\\x}",
     "\xE8\xA1\xA8x"},
    {"Big5TrailAsPlainCharacter", "{\\rtf1{\\fonttbl{\\f1\\fcharset136 MingLiU;}}\\f1\\'a7A\\'a6n}",
     "\xE4\xBD\xA0\xE5\xA5\xBD"},
    {"SingleByteCodePageKeepsPlainCharacters", "{\\rtf1\\ansi\\ansicpg1251 \\'c0A}", "\xD0\x90" "A"},
    {"HiddenTextLeftOut", "{\\rtf1 a{\\v secret}b\\v hidden\\v0 c}", "abc"},
    {"HiddenParagraphMarkLeftOut", "{\\rtf1 a\\par{\\v hidden\\par}b}", "a\r\nb"},
    {"SymbolFontBytesAndLetters",
     "{\\rtf1{\\fonttbl{\\f0 Arial;}{\\f1\\fcharset2 Symbol;}}\\f1\\'b7\\tab ab\\u61623?\\f0 ab}",
     "\xE2\x80\xA2\t\xCE\xB1\xCE\xB2\xE2\x80\xA2" "ab"},
    {"LibreOfficeListBullet",
     "{\\rtf1{\\fonttbl{\\f0 Arial;}{\\f5\\fnil\\fcharset2 Symbol;}{\\f6\\fnil\\fcharset2 OpenSymbol;}}"
     "{\\listtext\\pard\\plain \\rtlch\\af6 \\ltrch\\hich\\af5\\loch\\f5 \\u61623\\'3f\\tab}one\\par"
     "{\\listtext\\pard\\plain \\rtlch\\af5 \\ltrch\\hich\\af6\\loch\\f6 \\u61623\\'3f\\tab}two}",
     "\xE2\x80\xA2\tone\r\n\xE2\x80\xA2\ttwo"},
};

// The generator names each instance after the case's name field, so filters and reports read
// Cases/RtfReaderText.ReadsTheText/LineAndTab.
INSTANTIATE_TEST_SUITE_P(Cases, RtfReaderText, ::testing::ValuesIn(kTextCases),
                         [](const auto& param) { return std::string(param.param.name); });

// Associated character properties govern the characters of their script:
// \dbch for Chinese, Japanese and Korean, \rtlch for Arabic and Hebrew.
struct FormatCase {
  // Format test cases: the needle's unit must have exactly the listed bold, italic, size and font
  // after the shared preamble below plus this case's RTF.
  const char* name;
  std::string rtf;
  std::string needle;   // UTF-8: the character whose format is checked
  bool bold, italic;
  // The size is in half points, so 24 means 12 points.
  int halfPoints;
  const char* fontName;
};

void PrintTo(const FormatCase& c, std::ostream* os) { *os << c.name; }

class RtfReaderFormat : public ::testing::TestWithParam<FormatCase> {};

// Every case runs after the same preamble, which sets three separate contexts. Right-to-left text
// uses font f2 at 28 half points. Latin text, under \loch, uses f0 (Arial) at 24. Double-byte
// text, under \dbch, uses f1 (SimSun). Expected values of 28/Arabic Typesetting, 24/SimSun and
// 24/Arial come from these settings.
TEST_P(RtfReaderFormat, AppliesTheScriptsProperties) {
  const FormatCase& c = GetParam();
  auto read = readRtf(
      "{\\rtf1{\\fonttbl{\\f0\\fnil\\fcharset0 Arial;}{\\f1\\fnil\\fcharset134 SimSun;}"
      "{\\f2\\fnil\\fcharset178 Arabic Typesetting;}}\\pard\\plain \\rtlch\\af2\\afs28 \\ltrch"
      "\\loch\\f0\\fs24\\dbch\\af1 " + c.rtf + "}");
  ASSERT_TRUE(read.ok());
  const RichText& doc = read.value();
  // The format is looked up at the needle's first unit; for a surrogate pair that would be the
  // high half.
  const CharFormat& f = doc.format(at(doc, c.needle));
  EXPECT_EQ(f.bold, c.bold);
  EXPECT_EQ(f.italic, c.italic);
  EXPECT_EQ(f.halfPoints, c.halfPoints);
  EXPECT_EQ(f.fontName, c.fontName);
}

// \ab, \ai and \afs under \dbch or \rtlch reach only characters of that script, and Latin letters
// keep the \loch values. Neutral punctuation follows the run it sits in. A colon after Arabic
// under \rtlch takes the right-to-left properties, but in its own \loch group it stays Latin.
// \plain resets the associated properties, and a plain \b also makes Chinese bold.
const FormatCase kFormatCases[] = {
    {"ChineseBoldUnderDbch", "{\\dbch\\ab\\dbch \\u20320?\\u22909?}x", "\xE4\xBD\xA0", true, false, 24, "SimSun"},
    {"ChineseSizeUnderDbch", "{\\dbch\\afs36 \\u20320?}", "\xE4\xBD\xA0", false, false, 36, "SimSun"},
    {"ChineseFullWidthPunctuation", "{\\dbch\\ab \\u65281?}", "\xEF\xBC\x81", true, false, 24, "SimSun"},
    {"LatinUnaffectedByDbch", "{\\dbch\\ab\\afs36 \\u20320?x}", "x", false, false, 24, "Arial"},
    {"ChineseFollowsPlainBoldWithoutAssociated", "\\b \\u20320?", "\xE4\xBD\xA0", true, false, 24, "SimSun"},
    {"ArabicBoldItalicUnderRtlch", "{\\ltrch \\rtlch\\ab\\ai \\u1605?\\u1585?}", "\xD9\x85", true, true, 28,
     "Arabic Typesetting"},
    {"HebrewBoldUnderRtlch", "{\\rtlch\\ab \\u1513?}", "\xD7\xA9", true, false, 28, "Arabic Typesetting"},
    {"LatinUnaffectedByRtlch", "{\\rtlch\\ab\\ai x}", "x", false, false, 24, "Arial"},
    {"PunctuationOfARightToLeftRun", "{\\ltrch \\rtlch\\ab \\u1605?: x}", ":", true, false, 28,
     "Arabic Typesetting"},
    {"PunctuationOfALatinRun", "{\\rtlch\\ab \\u1605?}{\\loch :}", ":", false, false, 24, "Arial"},
    {"ArabicFontUnderRtlch", "{\\rtlch\\af0\\afs20 \\u1605?}", "\xD9\x85", false, false, 20, "Arial"},
    {"AssociatedBoldSwitchedOff", "{\\rtlch\\ab \\u1605?{\\rtlch\\ab0 \\u1585?}}", "\xD8\xB1", false, false, 28,
     "Arabic Typesetting"},
    {"PlainResetsAssociated", "{\\dbch\\ab \\plain \\u20320?}", "\xE4\xBD\xA0", false, false, 24, "Arial"},
    {"LatinBoldUnderLoch", "{\\loch\\ab x}", "x", true, false, 24, "Arial"},
};

INSTANTIATE_TEST_SUITE_P(Cases, RtfReaderFormat, ::testing::ValuesIn(kFormatCases),
                         [](const auto& param) { return std::string(param.param.name); });

// Empty data, plain text, and a header cut off inside its first control word are each refused with
// NotRtf rather than read as an empty document.
TEST(RtfReader, RefusesWhatIsNotRtf) {
  for (const std::string& data : {std::string(), std::string("hello"), std::string("{\\rt")}) {
    auto read = readRtf(data);
    ASSERT_FALSE(read.ok()) << data;
    EXPECT_EQ(read.error().code, ErrorCode::NotRtf);
  }
}

TEST(RtfReader, DeepNestingDoesNotExhaustTheStack) {
  // With 200000 nested groups, a reader that used one native stack frame per group would very
  // likely overflow the stack. Checking the first and last characters shows that the text on both
  // sides of the nesting survives.
  const std::string rtf = "{\\rtf1 a" + std::string(200000, '{') + "b" + std::string(200000, '}') + "c}";
  auto read = readRtf(rtf);
  ASSERT_TRUE(read.ok());
  EXPECT_EQ(textOf(read.value()).front(), 'a');
  EXPECT_EQ(textOf(read.value()).back(), 'c');
}

TEST(RtfReader, FormattingIsScopedByGroups) {
  auto read = readRtf(
      "{\\rtf1{\\fonttbl{\\f0 Arial;}{\\f1 Courier;}}{\\colortbl;\\red0\\green128\\blue255;}"
      "\\f0\\fs20 a{\\b\\i\\uldb\\f1\\fs21\\cf1 b}c\\b d\\plain e\\par\\qc f}");
  ASSERT_TRUE(read.ok());
  const RichText& doc = read.value();
  // Unit indices: a=0, b=1, c=2, d=3, e=4, CR=5, LF=6, f=7. The checks below use these positions.
  ASSERT_EQ(textOf(doc), "abcde\r\nf");
  const CharFormat& b = doc.format(1);
  EXPECT_TRUE(b.bold && b.italic && b.underline);
  EXPECT_EQ(b.fontName, "Courier");
  EXPECT_EQ(b.halfPoints, 21);
  // The colour table's entry 0 is empty and entry 1 is red 0, green 128, blue 255. \cf1 therefore
  // gives 0xFF8000, which shows that colours are packed with red in the low byte and blue in the
  // high byte.
  EXPECT_EQ(b.color, 0xFF8000u);
  // Closing the group restores the outer state: bold off and font f0 again.
  EXPECT_FALSE(doc.format(2).bold);
  EXPECT_EQ(doc.format(2).fontName, "Arial");
  // \b outside any inner group stays on for d, until \plain turns it off before e.
  EXPECT_TRUE(doc.format(3).bold);
  EXPECT_FALSE(doc.format(4).bold);
  EXPECT_EQ(doc.format(4).halfPoints, 24);   // \plain: the default size
  EXPECT_EQ(doc.alignment(0), Alignment::Left);
  // \qc comes after \par, so it aligns only the new paragraph; index 7 is the f in that paragraph.
  EXPECT_EQ(doc.alignment(7), Alignment::Center);
}

TEST(RtfReader, PicturesAreKept) {
  // The \shppict picture is kept and the \nonshppict alternative is skipped, which is why the
  // document holds two pictures, not three. Hex data is read as two digits per byte. \bin3 takes
  // exactly three raw bytes, so the braces in {}x are picture data and do not open or close a
  // group.
  auto read = readRtf(
      "{\\rtf1 a{\\*\\shppict{\\pict\\pngblip\\picw2\\pich3\\picwgoal30\\pichgoal45 89504e}}"
      "{\\nonshppict{\\pict\\wmetafile8 0102}}b{\\pict\\jpegblip\\bin3 {}x}c}");
  ASSERT_TRUE(read.ok());
  const RichText& doc = read.value();
  ASSERT_EQ(doc.pictures().size(), 2u);
  // Each picture takes the place of one U+FFFC unit in the text, in the order the pictures appear.
  EXPECT_EQ(doc.units(), u"a\uFFFCb\uFFFCc");
  const Picture& png = doc.pictures()[0];
  EXPECT_EQ(png.kind, "pngblip");
  EXPECT_EQ(png.width, 2);
  EXPECT_EQ(png.height, 3);
  EXPECT_EQ(png.goalWidth, 30);
  EXPECT_EQ(png.goalHeight, 45);
  EXPECT_EQ(png.data, "\x89PN");
  EXPECT_EQ(doc.pictures()[1].kind, "jpegblip");
  EXPECT_EQ(doc.pictures()[1].data, "{}x");
}

}  // namespace
}  // namespace ambrelo::html::test
