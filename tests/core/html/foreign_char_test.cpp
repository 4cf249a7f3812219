/*
 * Checks decodeForeignChar against small RTF texts built by positionRtf, one value-parameterised
 * gtest case for each entry of kCases. Each Case gives the code point expected and whether the
 * font's charset was unsupported. It also says whether the character took two text positions and
 * how many failures were recorded. PrintTo and the name generator make each case show up by its
 * own name.
 */
#include "core/html/foreign_char.h"

#include <gtest/gtest.h>

namespace ambrelo::html {
namespace {

// The only font, f0, carries `charset` in the font table, so the code page must come from there;
// `character` follows \fs20 directly, with no separating space.
std::string positionRtf(int charset, const std::string& character) {
  return "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fnil\\fcharset" +
         std::to_string(charset) + " Font;}}\r\n\\viewkind4\\uc1\\pard\\f0\\fs20" + character +
         "}\r\n";
}

// Expected outcome of one decode; `failures` is compared with the size of ForeignChar::failures.
struct Case {
  const char* name;
  std::string rtf;
  char32_t code;
  bool unsupported;
  bool twoPositions;
  int failures;
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class ForeignCharCase : public ::testing::TestWithParam<Case> {};

TEST_P(ForeignCharCase, Decodes) {
  const Case& c = GetParam();
  const ForeignChar fc = decodeForeignChar(c.rtf);
  EXPECT_EQ(fc.code, c.code);
  EXPECT_EQ(fc.unsupportedCharset, c.unsupported);
  EXPECT_EQ(fc.twoPositions, c.twoPositions);
  EXPECT_EQ(int(fc.failures.size()), c.failures);
}

const Case kCases[] = {
    {"Gb2312TwoBytes", positionRtf(134, "\\'d6\\'d0"), 0x4E2D, false, false, 0},
    {"Big5TwoBytes", positionRtf(136, "\\'a4\\'a4"), 0x4E2D, false, false, 0},
    {"SingleByteTwiceTheSame", positionRtf(0, "\\'e9"), 0xE9, false, false, 0},
    {"GreekOwnCodePage", positionRtf(161, "\\'e1"), 0x3B1, false, false, 0},
    {"TextBeforeBraceGivesZeroSecondByte", positionRtf(0, "\\'e9x"), 0xE9, false, false, 0},
    {"UnsupportedCharsetUsesSystemPage", positionRtf(99, "\\'e9"), 0xE9, true, false, 0},
    {"UnicodeEscape", positionRtf(0, "\\u945?"), 945, false, false, 0},
    {"NegativeUnicodeEscape", positionRtf(0, "\\u-4?"), 65532, false, false, 0},
    {"SurrogatePair", positionRtf(0, "\\u-10179?\\u-8704?"), 0x1F600, false, true, 0},
    {"NoCharset", "{\\rtf1\\pard\\u945?}", 945, false, false, 1},
    {"HugeNumber", positionRtf(0, "\\u99999999999999999999?"), 0, false, false, 1},
    {"BadHex", positionRtf(0, "\\'zz"), 0, false, false, 1},
};

// Test names come from Case::name, so each name must be unique and a valid identifier.
INSTANTIATE_TEST_SUITE_P(Cases, ForeignCharCase, ::testing::ValuesIn(kCases),
                         [](const auto& param) { return std::string(param.param.name); });

}  // namespace
}  // namespace ambrelo::html
