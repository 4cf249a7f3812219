/*
 * Converts text between code-page bytes, UTF-16 and UTF-8 for rich text. Windows-1252, and any
 * code page of 0 or below, goes through the app's own table, and UTF-8 goes through nextUtf8 and
 * appendUtf16. Every other code page uses MultiByteToWideChar and WideCharToMultiByte on Windows,
 * or iconv elsewhere with UTF-32LE as the pivot; there converter() caches one handle per code page
 * and direction for each thread. When a page cannot be opened, decodeCodePage falls back to
 * Windows-1252 while encodeCodePage reports failure. Because cached handles are reused, each iconv
 * sequence first resets the handle's state.
 */
#include "core/html/codepage.h"

#include "core/app/cp1252.h"

#include <array>
#include <cstdint>
#include <map>

#ifdef _WIN32
#include <windows.h>
#else
#include <cerrno>
#include <iconv.h>
#endif

namespace ambrelo::html {
namespace {

// Every Windows-1252 byte decodes to one UTF-16 unit (the five holes map to
// their C1 controls, as Windows itself does).
char16_t cp1252ToUnit(unsigned char b) { return char16_t(app::cp1252Decode(b)); }

// Returns the Windows-1252 byte for c, or a negative value when the page lacks it;
// inSystemCodePage and encodeCodePage test only the sign.
int cp1252FromUnit(char32_t c) { return app::cp1252Encode(c); }

// Writes c in one to four bytes chosen by range; for example U+00E9 gives 0xC0|0x03 = C3 then
// 0x80|0x29 = A9.
void appendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += char(c);
  } else if (c < 0x800) {
    out += char(0xC0 | (c >> 6));
    out += char(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += char(0xE0 | (c >> 12));
    out += char(0x80 | ((c >> 6) & 0x3F));
    out += char(0x80 | (c & 0x3F));
  } else {
    out += char(0xF0 | (c >> 18));
    out += char(0x80 | ((c >> 12) & 0x3F));
    out += char(0x80 | ((c >> 6) & 0x3F));
    out += char(0x80 | (c & 0x3F));
  }
}

// Above U+FFFF the value is split into a surrogate pair: U+1F600 becomes 0xF600, giving D800+0x3D
// = D83D and DC00+0x200 = DE00.
void appendUtf16(std::u16string& out, char32_t c) {
  if (c < 0x10000) {
    out += char16_t(c);
  } else {
    c -= 0x10000;
    out += char16_t(0xD800 + (c >> 10));
    out += char16_t(0xDC00 + (c & 0x3FF));
  }
}

// Decodes one UTF-8 sequence at `i`; returns U+FFFD and advances by one byte
// on a malformed sequence.
char32_t nextUtf8(std::string_view s, std::size_t& i) {
  const auto b0 = static_cast<unsigned char>(s[i]);
  // The lead byte's top bits give the length: 110xxxxx gives 2, 1110xxxx gives 3, 11110xxx gives
  // 4; a continuation byte or 0xF8 and above gives 0.
  int len = b0 < 0x80 ? 1 : (b0 >> 5) == 6 ? 2 : (b0 >> 4) == 14 ? 3 : (b0 >> 3) == 30 ? 4 : 0;
  if (len == 1) { ++i; return b0; }
  if (len == 0 || i + std::size_t(len) > s.size()) { ++i; return 0xFFFD; }
  // 0x7F >> len keeps the lead byte's payload: 5 bits for length 2, 4 for 3, 3 for 4.
  char32_t c = b0 & (0x7F >> len);
  for (int k = 1; k < len; ++k) {
    const auto b = static_cast<unsigned char>(s[i + std::size_t(k)]);
    if ((b & 0xC0) != 0x80) { ++i; return 0xFFFD; }
    c = (c << 6) | (b & 0x3F);
  }
  static constexpr char32_t kMin[] = {0, 0, 0x80, 0x800, 0x10000};
  // Rejects overlong forms (C0 80 decodes to 0, below kMin[2] = 0x80), values past U+10FFFF and
  // encoded surrogates; each rejection consumes only the lead byte, so the following byte is tried
  // as a new start.
  if (c < kMin[len] || c > 0x10FFFF || (c >= 0xD800 && c < 0xE000)) { ++i; return 0xFFFD; }
  i += std::size_t(len);
  return c;
}

#ifndef _WIN32
const char* iconvName(int codePage) {
  switch (codePage) {
    case 437: return "CP437";
    case 850: return "CP850";
    case 874: return "CP874";
    case 932: return "CP932";
    case 936: return "GBK";
    case 949: return "CP949";
    case 950: return "BIG5";
    case 1250: return "CP1250";
    case 1251: return "CP1251";
    case 1253: return "CP1253";
    case 1254: return "CP1254";
    case 1255: return "CP1255";
    case 1256: return "CP1256";
    case 1257: return "CP1257";
    case 1258: return "CP1258";
    case 1361: return "JOHAB";
    case 10000: return "MACINTOSH";
    case 65001: return "UTF-8";
    default: return nullptr;
  }
}

// iconv_open reports failure as (iconv_t)-1.
bool valid(iconv_t cd) { return cd != reinterpret_cast<iconv_t>(-1); }

struct Converter {
  explicit Converter(iconv_t h) : cd(h) {}
  Converter(const Converter&) = delete;
  Converter& operator=(const Converter&) = delete;
  // The cache owns every handle and closes those that opened when the thread ends.
  ~Converter() {
    if (valid(cd)) iconv_close(cd);
  }
  iconv_t cd;
};

// One converter per code page and direction, kept for the thread's life.
iconv_t converter(int codePage, bool toUnicode) {
  // Being thread_local, the map needs no lock and a handle, which carries conversion state, is
  // used by one thread only.
  thread_local std::map<std::pair<int, bool>, Converter> cache;
  const auto key = std::make_pair(codePage, toUnicode);
  if (auto it = cache.find(key); it != cache.end()) return it->second.cd;
  const char* name = iconvName(codePage);
  iconv_t cd = reinterpret_cast<iconv_t>(-1);
  if (name) cd = toUnicode ? iconv_open("UTF-32LE", name) : iconv_open(name, "UTF-32LE");
  // Failed opens are cached too, so an unsupported code page costs one iconv_open per thread
  // instead of one per call.
  cache.try_emplace(key, cd);
  return cd;
}
#endif

}  // namespace

// Charsets not listed, including 1 and 3 which supportedCharset accepts, return 0; 0 and 2 both
// read as 1252.
int codePageOfCharset(int charset) {
  switch (charset) {
    case 0: case 2: return 1252;
    case 77: return 10000;
    case 128: return 932;
    case 129: return 949;
    case 130: return 1361;
    case 134: return 936;
    case 136: return 950;
    case 161: return 1253;
    case 162: return 1254;
    case 163: return 1258;
    case 177: case 181: return 1255;
    case 178: case 179: case 180: return 1256;
    case 186: return 1257;
    case 204: return 1251;
    case 222: return 874;
    case 238: return 1250;
    case 254: return 437;
    case 255: return 850;
    default: return 0;
  }
}

// Lead-byte ranges for the double-byte pages 932, 936, 949, 950 and 1361; every other page is
// treated as single-byte.
bool isLeadByte(int codePage, unsigned char b) {
  switch (codePage) {
    case 932: return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
    case 936: case 949: case 950: return b >= 0x81 && b <= 0xFE;
    case 1361: return (b >= 0x84 && b <= 0xD3) || (b >= 0xD8 && b <= 0xDE) || (b >= 0xE0 && b <= 0xF9);
    default: return false;
  }
}

bool inSystemCodePage(char16_t unit) { return cp1252FromUnit(unit) >= 0; }

std::u16string decodeCodePage(int codePage, std::string_view bytes) {
  std::u16string out;
  out.reserve(bytes.size());
  // Each byte maps to exactly one unit here, so the output is as long as the input.
  if (codePage == 1252 || codePage <= 0) {
    for (char b : bytes) out += cp1252ToUnit(static_cast<unsigned char>(b));
    return out;
  }
  if (codePage == 65001) return fromUtf8(bytes);
#ifdef _WIN32
  const int n = MultiByteToWideChar(UINT(codePage), 0, bytes.data(), int(bytes.size()), nullptr, 0);
  // A length of 0 or less means the page is unknown or the call failed; the bytes are then read as
  // Windows-1252 instead of being dropped.
  if (n <= 0) return decodeCodePage(1252, bytes);
  std::wstring w(std::size_t(n), L'\0');
  MultiByteToWideChar(UINT(codePage), 0, bytes.data(), int(bytes.size()), w.data(), n);
  // wchar_t is 16 bits on Windows, so copying unit by unit keeps surrogate pairs intact.
  return std::u16string(w.begin(), w.end());
#else
  iconv_t cd = converter(codePage, true);
  if (!valid(cd)) return decodeCodePage(1252, bytes);
  // Clears any state the cached handle kept from an earlier call.
  iconv(cd, nullptr, nullptr, nullptr, nullptr);
  char* in = const_cast<char*>(bytes.data());
  std::size_t inLeft = bytes.size();
  while (inLeft > 0) {
    char32_t buf[64];
    char* o = reinterpret_cast<char*>(buf);
    std::size_t oLeft = sizeof buf;
    // E2BIG only means the 64-character buffer filled; its contents are appended and the loop
    // resumes where iconv stopped.
    const std::size_t r = iconv(cd, &in, &inLeft, &o, &oLeft);
    const std::size_t got = (sizeof buf - oLeft) / sizeof(char32_t);
    for (std::size_t k = 0; k < got; ++k) appendUtf16(out, buf[k]);
    // Any other failure replaces one byte with U+FFFD, skips it and resets the state before
    // resuming, so a bad sequence costs one U+FFFD per skipped byte.
    if (r == std::size_t(-1) && errno != E2BIG) {
      out += char16_t(0xFFFD);           // a bad or incomplete byte sequence
      ++in;
      --inLeft;
      iconv(cd, nullptr, nullptr, nullptr, nullptr);
    }
  }
  // Code pages with combining marks (1255, 1258) hold the last character
  // back until they know nothing combines with it.
  char32_t tail[8];
  char* o = reinterpret_cast<char*>(tail);
  std::size_t oLeft = sizeof tail;
  // A flush with no input writes those held-back characters into tail.
  iconv(cd, nullptr, nullptr, &o, &oLeft);
  for (std::size_t k = 0; k < (sizeof tail - oLeft) / sizeof(char32_t); ++k) appendUtf16(out, tail[k]);
  return out;
#endif
}

bool encodeCodePage(int codePage, char32_t c, std::string& out) {
  if (codePage == 1252 || codePage <= 0) {
    const int b = cp1252FromUnit(c);
    if (b < 0) return false;
    out += char(b);
    return true;
  }
#ifdef _WIN32
  // The code point becomes UTF-16 first because WideCharToMultiByte takes wide input.
  const std::u16string u = [&] { std::u16string s; appendUtf16(s, c); return s; }();
  BOOL lossy = FALSE;
  char buf[8];
  // WC_NO_BEST_FIT_CHARS together with the lossy flag makes a character with no exact byte form
  // fail instead of turning into a look-alike or the default character.
  const int n = WideCharToMultiByte(UINT(codePage), WC_NO_BEST_FIT_CHARS,
      reinterpret_cast<LPCWCH>(u.data()), int(u.size()), buf, sizeof buf, nullptr, &lossy);
  if (n <= 0 || lossy) return false;
  out.append(buf, std::size_t(n));
  return true;
#else
  iconv_t cd = converter(codePage, false);
  if (!valid(cd)) return false;
  iconv(cd, nullptr, nullptr, nullptr, nullptr);
  char32_t in32 = c;
  char* in = reinterpret_cast<char*>(&in32);
  std::size_t inLeft = sizeof in32;
  char buf[16];
  char* o = buf;
  std::size_t oLeft = sizeof buf;
  if (iconv(cd, &in, &inLeft, &o, &oLeft) == std::size_t(-1)) return false;
  // Bytes are appended only after the conversion has succeeded, so a failure leaves out unchanged.
  iconv(cd, nullptr, nullptr, &o, &oLeft);   // flush any shift state
  out.append(buf, sizeof buf - oLeft);
  return true;
#endif
}

std::string toUtf8(std::u16string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    char32_t c = text[i];
    // A high surrogate followed by a low one is combined: D83D DE00 gives 0x10000 + (0x3D << 10) +
    // 0x200 = U+1F600.
    if (c >= 0xD800 && c < 0xDC00 && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
        text[i + 1] < 0xE000) {
      c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
      ++i;
    } else if (c >= 0xD800 && c < 0xE000) {
      c = 0xFFFD;
    }
    appendUtf8(out, c);
  }
  return out;
}

std::u16string fromUtf8(std::string_view text) {
  std::u16string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) appendUtf16(out, nextUtf8(text, i));
  return out;
}

bool isValidUtf8(std::string_view text) {
  for (std::size_t i = 0; i < text.size();) {
    const std::size_t at = i;
    // nextUtf8 also returns U+FFFD for a genuine EF BF BD, so only a three-byte step over exactly
    // those bytes counts as valid.
    if (nextUtf8(text, i) == 0xFFFD && !(i - at == 3 && text.substr(at, 3) == "\xEF\xBF\xBD"))
      return false;
  }
  return true;
}

}  // namespace ambrelo::html
