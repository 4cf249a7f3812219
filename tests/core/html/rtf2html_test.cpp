/*
 * Checks the HTML that Rtf2Html builds from RTF bodies, each wrapped by rtfDoc in the shared
 * header (Arial as f0, red as cf1, 10 points). Every paragraph becomes a div named by its
 * alignment, holding one span or font element per run of font and colour, so most expectations are
 * built from the k* pieces and plainRun. Separate tests cover the caller's picture-warning flag,
 * foreign-character boxes, escaping of font names, where the selection is left, texts past 16-bit
 * positions and the htmlMarkup helpers for sizes and colours. Message boxes are counted through
 * RecordingSink.
 */
#include "core/html/rtf2html.h"

#include <gtest/gtest.h>

#include "core/html/html_markup.h"
#include "html_test_support.h"

namespace ambrelo::html::test {
namespace {

// Run opening for f0 at 10 points in black; cf0 comes out as #000000 and cf1 as #FF0000 in
// kArialRed.
const std::string kArial =
    R"(<span style="font-family: Arial; font-size: 10pt; color: #000000">)";
const std::string kArialRed =
    R"(<span style="font-family: Arial; font-size: 10pt; color: #FF0000">)";
// Opening for f2 of rtfDoc's font table, used where \f2 switches font mid-paragraph.
const std::string kSimSun =
    R"(<span style="font-family: SimSun; font-size: 10pt; color: #000000">)";
// Opening of a left-aligned paragraph, the alignment when no \qc is given.
const std::string kLeft = R"(<div align="Left">)";
// Closes the last run and its paragraph.
const std::string kEnd = "</span></div>";

// What a body of one Arial 10 pt left-aligned run converts to.
std::string plainRun(const std::string& html) { return kLeft + kArial + html + kEnd; }

// One conversion: the body, the fontTags argument, the exact HTML expected and the number of
// message boxes.
struct Case {
  const char* name;
  std::string body;       // RTF between the header and the final \par
  // True selects font elements with family, size and colour attributes instead of styled spans.
  bool fontTags;
  std::string html;
  int messages;           // message boxes expected
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class Rtf2HtmlCase : public ::testing::TestWithParam<Case> {};

// The warning flag starts true on every case, so a picture in a body always yields its box.
TEST_P(Rtf2HtmlCase, ConvertsAsTheUserWroteIt) {
  const Case& c = GetParam();
  RichTextDocument doc = documentFrom(rtfDoc(c.body));
  RecordingSink sink;
  bool warn = true;
  EXPECT_EQ(Rtf2Html(doc, warn, c.fontTags, sink), c.html);
  EXPECT_EQ(int(sink.messages.size()), c.messages);
}

// A control word eats one following space, so "\b0  three" keeps one. Only "<" is escaped, spaces
// beyond a single one become &nbsp;, and \cell becomes &emsp;. Lone $£$ markers stay text, while
// three of them around an address and a label make a single-quoted link. An underlined
// LABEL<ADDRESS>, or a HYPERLINK field to http, https or mailto, becomes a link; other schemes and
// \l keep only the label. Characters outside the code page become numeric entities, one box per
// conversion, and hidden \v text is dropped.
const Case kCases[] = {
    {"Empty", "", false, "", 0},
    {"OneWord", "Hello", false, plainRun("Hello<br>"), 0},
    {"OneWordFontStyle", "Hello", true,
     kLeft + R"(<font family="Arial" size="3" color="000000">Hello<br></font></div>)", 0},
    {"BoldMiddleWord", "one \\b two\\b0  three", false, plainRun("one <b>two</b> three<br>"), 0},
    {"ColourChangeInBoldSpan", "\\b ab\\cf1 cd", false,
     kLeft + kArial + "<b>ab</b></span>" + kArialRed + "<b>cd<br></b>" + kEnd, 0},
    {"ColourChangeInBoldFont", "\\b ab\\cf1 cd", true,
     kLeft + R"(<font family="Arial" size="3" color="000000"><b>ab</font>)" +
         R"(<font family="Arial" size="3" color="FF0000">cd<br></b></font></div>)", 0},
    {"OffWithinTextClosesUnderlineFirst", "\\b\\i\\ul ab\\b0\\i0\\ulnone cd", false,
     plainRun("<b><i><u>ab</u></i></b>cd<br>"), 0},
    {"RunChangeClosesBoldFirst", "\\b\\i\\ul ab\\cf1 cd", false,
     kLeft + kArial + "<b><i><u>ab</b></i></u></span>" + kArialRed + "<b><i><u>cd<br></b></i></u>" +
         kEnd, 0},
    {"AlignmentChange", "left\\par\\pard\\qc centre", false,
     kLeft + kArial + "left<br></span></div><div align=\"Center\">" + kArial + "centre<br>" + kEnd,
     0},
    {"TwoSpaces", "a  b", false, plainRun("a&nbsp;&nbsp;b<br>"), 0},
    {"ThreeSpaces", "a   b", false, plainRun("a&nbsp;&nbsp;&nbsp;b<br>"), 0},
    {"LeadingSpace", " a", false, plainRun("&nbsp;a<br>"), 0},
    {"LessThanOnlyIsEscaped", "a<b>c&d", false, plainRun("a&lt;b>c&d<br>"), 0},
    {"OneMarkerStays", "x$\\'a3$y", false, plainRun("x$\xC2\xA3$y<br>"), 0},
    {"TwoMarkersStay", "$\\'a3$a$\\'a3$b", false, plainRun("$\xC2\xA3$a$\xC2\xA3$b<br>"), 0},
    {"MarkerLink", "$\\'a3$http://a.fr$\\'a3$site$\\'a3$", false,
     plainRun("<a href='http://a.fr' target='_blank'>site</a><br>"), 0},
    {"UnderlinedLink", "\\ul site<http://a.fr>\\ulnone  end", false,
     plainRun(R"(<u><a href="http://a.fr" target="_blank">site</a></u> end<br>)"), 0},
    {"UnderlinedLinkAtTheEnd", "see \\ul site<http://a.fr>", false,
     plainRun(R"(see <u><a href="http://a.fr" target="_blank">site</a><br></u>)"), 0},
    {"QuoteCannotEndTheLinkAttribute", "\\ul a<x\" onclick=\"y>\\ulnone  $\\'a3$u' z$\\'a3$b$\\'a3$", false,
     plainRun(R"(<u><a href="x&quot; onclick=&quot;y" target="_blank">a</a></u> )"
              "<a href='u&#39; z' target='_blank'>b</a><br>"), 0},
    {"UnderlinedWordThenPlainGreater", "\\ul word\\ulnone  a>b", false,
     plainRun("<u>word</u> a>b<br>"), 0},
    {"LineEnds", "a\\line b\\par\\par c", false, plainRun("a<br>b<br><br>c<br>"), 0},
    {"PictureWarnsOnce",
     "a{\\pict\\pngblip\\picw1\\pich1 89504e47}b{\\pict\\pngblip\\picw1\\pich1 89504e47}c", false,
     plainRun("a b c<br>"), 1},
    {"Charset134TwoByteEscapes", "a\\f2\\'d6\\'d0\\f0 b", false,
     kLeft + kArial + "a</span>" + kSimSun + "&#20013;</span>" + kArial + "b<br>" + kEnd, 1},
    {"UnicodeEscape", "a\\u945?b", false, plainRun("a&#945;b<br>"), 1},
    // One "caractère étranger" box per conversion, however many such characters.
    {"ForeignCharactersInARow", "\\u945?\\u946?", false, plainRun("&#945;&#946;<br>"), 1},
    {"RussianWordWarnsOnce", "\\u1052?\\u1080?\\u1088? \\u1084?\\u1080?\\u1088?", false,
     plainRun("&#1052;&#1080;&#1088; &#1084;&#1080;&#1088;<br>"), 1},
    {"HiddenTextIsNotMailed", "a{\\v secret}b", false, plainRun("ab<br>"), 0},
    {"HyperlinkField", "{\\field{\\*\\fldinst HYPERLINK \"https://a.fr/?a=1&b=<2>\"}{\\fldrslt site}}", false,
     plainRun(R"(<a href="https://a.fr/?a=1&amp;b=&lt;2&gt;" target="_blank">site</a><br>)"), 0},
    {"HyperlinkFieldMailto", "{\\field{\\*\\fldinst {HYPERLINK \"MailTo:a@b.fr\" }}{\\fldrslt {a@b.fr}}} x", false,
     plainRun(R"(<a href="MailTo:a@b.fr" target="_blank">a@b.fr</a> x<br>)"), 0},
    {"HyperlinkFieldOtherSchemeRefused", "{\\field{\\*\\fldinst HYPERLINK \"javascript:alert(1)\"}{\\fldrslt site}}",
     false, plainRun("site<br>"), 0},
    {"HyperlinkFieldBookmarkRefused", "{\\field{\\*\\fldinst HYPERLINK \\\\l \"top\"}{\\fldrslt site}}", false,
     plainRun("site<br>"), 0},
    {"HyperlinkFieldAroundBold", "{\\field{\\*\\fldinst HYPERLINK \"http://a.fr\"}{\\fldrslt a\\b b}}c", false,
     plainRun(R"(<a href="http://a.fr" target="_blank">a</a><b><a href="http://a.fr" target="_blank">b</a></b>c<br>)"),
     0},
    {"Superscript", "x\\super 2\\nosupersub  y", false, plainRun("x<sup>2</sup> y<br>"), 0},
    {"Subscript", "H\\sub 2\\nosupersub O", false, plainRun("H<sub>2</sub>O<br>"), 0},
    {"Strikethrough", "\\strike a\\strike0 b", false, plainRun("<s>a</s>b<br>"), 0},
    {"SuperscriptInsideBold", "\\b x\\super 2", false, plainRun("<b>x<sup>2</sup><br></b>"), 0},
    {"StruckLink", "\\strike{\\field{\\*\\fldinst HYPERLINK \"http://a.fr\"}{\\fldrslt a}}b", false,
     plainRun(R"(<s><a href="http://a.fr" target="_blank">a</a></s><s>b</s><br>)"), 0},
    {"TableCellsStaySeparate", "{\\trowd a\\cell b\\cell\\row}c", false, plainRun("a&emsp;b<br>c<br>"), 0},
    {"HyperlinkFieldQuoteInAddress", "{\\field{\\*\\fldinst HYPERLINK \"http://a.fr/\\\\\"x\"}{\\fldrslt s}}", false,
     plainRun(R"(<a href="http://a.fr/&quot;x" target="_blank">s</a><br>)"), 0},
    {"CharacterBeyondBmp", "a\\u-10179?\\u-8704?b", false, plainRun("a&#128512;b<br>"), 1},
};

// Each case is named after Case::name, as in the decoder tests.
INSTANTIATE_TEST_SUITE_P(Cases, Rtf2HtmlCase, ::testing::ValuesIn(kCases),
                         [](const auto& param) { return std::string(param.param.name); });

// An underlined LABEL<ADDRESS> is a link wherever an earlier underline
// stands: the distance to it must not matter.
TEST(Rtf2Html, UnderlinedLinkWhateverTheDistanceToAnEarlierUnderline) {
  // The unformatted run between the two underlines grows from nothing to 400 characters; the
  // second one must give the same link markup every time.
  for (int distance : {0, 1, 50, 100, 150, 400}) {
    RichTextDocument doc = documentFrom(
        rtfDoc("\\ul x\\ulnone  " + std::string(std::size_t(distance), 'y') +
               "\\ul site<http://a.fr>\\ulnone  end"));
    RecordingSink sink;
    // No picture here, so the flag's value does not change the output.
    bool warn = false;
    EXPECT_EQ(Rtf2Html(doc, warn, false, sink),
              plainRun("<u>x</u> " + std::string(std::size_t(distance), 'y') +
                       R"(<u><a href="http://a.fr" target="_blank">site</a></u> end<br>)"))
        << "distance " << distance;
  }
}

// A body holding only a picture converts to a single &nbsp; line, and the call clears the caller's
// flag after showing one error box.
TEST(Rtf2Html, PictureWarningClearsTheCallersFlag) {
  RichTextDocument doc = documentFrom(rtfDoc("{\\pict\\pngblip 00}"));
  RecordingSink sink;
  bool warn = true;
  const std::string html = Rtf2Html(doc, warn, false, sink);
  EXPECT_FALSE(warn);
  ASSERT_EQ(sink.messages.size(), 1u);
  EXPECT_EQ(sink.messages[0].text, "Attention, les images dans les textes, ne seront pas converties");
  EXPECT_EQ(sink.messages[0].title, "Attention");
  EXPECT_EQ(sink.messages[0].icon, MessageIcon::Error);
  EXPECT_EQ(html, plainRun("&nbsp;<br>"));

  RecordingSink again;   // a flag already cleared warns no more
  Rtf2Html(doc, warn, false, again);
  EXPECT_TRUE(again.messages.empty());
}

TEST(Rtf2Html, ForeignCharacterMessages) {
  // Charset 99 is one the decoder does not support, so the byte is read with the system code page
  // and comes out as plain UTF-8 "é".
  RichTextDocument doc = documentFrom(
      "{\\rtf1\\ansi{\\fonttbl{\\f0\\fnil\\fcharset99 Odd;}}\\pard\\f0\\fs20 \\'e9\\par}");
  RecordingSink sink;
  bool warn = true;
  // The byte is not a foreign character for the system code page: plain text.
  EXPECT_EQ(Rtf2Html(doc, warn, false, sink), kLeft +
            R"(<span style="font-family: Odd; font-size: 10pt; color: #000000">)" + "\xC3\xA9<br>" + kEnd);

  RichTextDocument greek = documentFrom(
      "{\\rtf1\\ansi{\\fonttbl{\\f0\\fnil\\fcharset161 Greek;}{\\f1\\fnil\\fcharset99 Odd;}}"
      "\\pard\\f0\\fs20 \\'e1\\f1\\u946?\\par}");
  RecordingSink greekSink;
  const std::string html = Rtf2Html(greek, warn, false, greekSink);
  EXPECT_NE(html.find("&#945;"), std::string::npos) << html;   // decoded with its own code page
  EXPECT_NE(html.find("&#946;"), std::string::npos) << html;
  ASSERT_EQ(greekSink.messages.size(), 1u);   // one box for both characters
  // The box text starts with "caractère étranger : ", a line break and then the RTF, and it has no
  // icon.
  EXPECT_EQ(greekSink.messages[0].text.rfind("caract\xC3\xA8re \xC3\xA9tranger : \r\n{\\rtf1", 0), 0u);
  EXPECT_EQ(greekSink.messages[0].icon, MessageIcon::None);
}

// A font name carrying a quote and markup is written inside the style attribute with ", > and <
// escaped, so it stays one attribute value.
TEST(Rtf2Html, FontNameCannotEndItsAttribute) {
  RichTextDocument doc =
      documentFrom("{\\rtf1{\\fonttbl{\\f0\\fnil a\"><img src=x>;}}\\pard\\f0\\fs20 x\\par}");
  RecordingSink sink;
  bool warn = true;
  EXPECT_EQ(Rtf2Html(doc, warn, false, sink),
            kLeft + R"(<span style="font-family: a&quot;&gt;&lt;img src=x&gt;; font-size: 10pt; )" +
                R"(color: #000000">x<br>)" + kEnd);
}

// The conversion moves the selection as it walks the text and leaves a caret at the end, 3 in
// "abc", with length 0.
TEST(Rtf2Html, SelectionIsLeftWhereTheWalkEnded) {
  RichTextDocument doc = documentFrom(rtfDoc("abc"));
  doc.setSelStart(1);
  RecordingSink sink;
  bool warn = false;
  Rtf2Html(doc, warn, false, sink);
  EXPECT_EQ(doc.SelStart(), 3);
  EXPECT_EQ(doc.SelLength(), 0);
}

TEST(Rtf2Html, LongTextsConvertWhole) {
  // Far beyond a 16-bit position counter.
  std::string body;
  // Each repetition adds "word bold " (10 units), so 7000 give 70000 units, plus "end" makes
  // 70003, past 65535.
  for (int i = 0; i < 7000; ++i) body += "word \\b bold\\b0  ";
  RichTextDocument doc = documentFrom(rtfDoc(body + "end"));
  RecordingSink sink;
  bool warn = false;
  const std::string html = Rtf2Html(doc, warn, false, sink);
  EXPECT_GT(doc.Text().size(), 70000u);
  // The tail shows the walk reached the last word; the count below shows no bold run was lost on
  // the way.
  EXPECT_TRUE(html.ends_with("end<br></span></div>"));
  std::size_t bolds = 0;
  for (std::size_t at = html.find("<b>bold</b>"); at != std::string::npos;
       at = html.find("<b>bold</b>", at + 1))
    ++bolds;
  EXPECT_EQ(bolds, 7000u);
}

// htmlSize maps points to HTML font sizes: 8 to 2, 10 and 12 to 3, 14 to 4, 24 to 7.
TEST(HtmlMarkup, SizesAndColours) {
  const std::pair<float, int> hsizes[] = {{8, 2}, {10, 3}, {12, 3}, {14, 4}, {24, 7}};
  for (auto [points, expected] : hsizes) EXPECT_EQ(htmlSize(points), expected) << points;
  EXPECT_EQ(sizeText(10), "10");
  // sizeText drops a zero fraction and keeps a half point.
  EXPECT_EQ(sizeText(10.5f), "10.5");
  // colorText reads the value as 0x00BBGGRR and prints RRGGBB: 0x0000FF gives FF0000, 0x123456
  // gives 563412, and the top byte of 0xFF000000 is ignored.
  EXPECT_EQ(colorText(0x0000FF), "FF0000");
  EXPECT_EQ(colorText(0x123456), "563412");
  EXPECT_EQ(colorText(0xFF000000u), "000000");
}

}  // namespace
}  // namespace ambrelo::html::test
