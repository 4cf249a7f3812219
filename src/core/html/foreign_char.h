#pragma once
// Decoding the character behind a "?" from the RTF of that one position:
// either \'xx bytes of its font's charset, or \uN.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace ambrelo::html {

struct ConversionFailure {
  std::string description;   // French, as the user reads it
  int number;
};

struct ForeignChar {
  char32_t code = 0;          // 0 when nothing could be decoded
  int charset = 0;
  bool unsupportedCharset = false;
  bool twoPositions = false;  // a character beyond U+FFFF takes two positions
  std::vector<ConversionFailure> failures;
};

ForeignChar decodeForeignChar(std::string_view positionRtf);

// True when the charset has a code page the converter knows.
bool supportedCharset(int charset);

}  // namespace ambrelo::html
