#include "core/html/rtf_reader.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <map>
#include <vector>

#include "core/html/codepage.h"
#include "core/html/rtf_keywords.h"

namespace ambrelo::html {
namespace {

using rtf::Kw;

// Deeper groups are read as plain brace counting with their content dropped.
constexpr std::size_t kMaxDepth = 512;

enum class Dest : std::uint8_t { Text, Skip, FontTable, ColorTable, Picture, Object };

struct CharState {
  int font = -1;   // -1: the document's default font
  int halfPoints = 24;
  int color = 0;
  bool bold = false, italic = false, underline = false;
  bool operator==(const CharState&) const = default;
};

struct Group {
  Dest dest = Dest::Text;
  CharState chr;
  Alignment align = Alignment::Left;
  int uc = 1;
  bool ownsPicture = false;
};

struct FontEntry {
  std::string name;
  int charset = 0;
  int codePage = 0;
};

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool isLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

class RtfReader {
 public:
  explicit RtfReader(std::string_view in) : m_in(in) {}

  RichText read() {
    m_groups.reserve(64);
    while (m_pos < m_in.size() && !m_done) step();
    finish();
    return std::move(m_doc);
  }

 private:
  Group& g() { return m_groups.back(); }

  void step() {
    const char c = m_in[m_pos];
    if (m_skipDepth > 0) return skipDeepGroup(c);
    switch (c) {
      case '{': ++m_pos; return open();
      case '}': ++m_pos; return close();
      case '\\': ++m_pos; return control();
      case '\r': case '\n': ++m_pos; return;
      default: break;
    }
    if (m_groups.empty()) {   // junk before the document's brace
      ++m_pos;
      return;
    }
    if (g().dest == Dest::Text && m_ucSkip == 0 && c >= 0x20 && c < 0x7F) return plainRun();
    ++m_pos;
    if (c == '\t') return character(u'\t');
    if (static_cast<unsigned char>(c) >= 0x80) return byte(static_cast<unsigned char>(c));
    if (c >= 0x20) character(char16_t(c));
  }

  void skipDeepGroup(char c) {
    ++m_pos;
    if (c == '\\' && m_pos < m_in.size()) ++m_pos;   // an escaped brace
    else if (c == '{') ++m_skipDepth;
    else if (c == '}') --m_skipDepth;
  }

  // A run of printable ASCII in the document's text, appended at once.
  void plainRun() {
    flushBytes();
    std::size_t end = m_pos;
    while (end < m_in.size()) {
      const char c = m_in[end];
      if (c < 0x20 || c >= 0x7F || c == '\\' || c == '{' || c == '}') break;
      ++end;
    }
    m_run.assign(m_in.begin() + std::ptrdiff_t(m_pos), m_in.begin() + std::ptrdiff_t(end));
    m_doc.append(m_run, formatId(), g().align);
    m_pos = end;
  }

  void open() {
    flushBytes();
    m_ucSkip = 0;
    if (m_groups.size() >= kMaxDepth) {
      m_skipDepth = 1;
      return;
    }
    if (m_groups.empty()) {
      m_groups.push_back(Group{});
      return;
    }
    Group child = g();
    child.ownsPicture = false;
    m_groups.push_back(child);
  }

  void close() {
    flushBytes();
    m_ucSkip = 0;
    if (m_groups.empty()) return;
    const Group done = g();
    if (done.dest == Dest::FontTable) commitFont();
    if (done.ownsPicture) m_doc.appendPicture(std::move(m_picture), formatId(), g().align);
    if (m_groups.size() == 1) {   // the document ends: what follows is junk
      m_doc.setAlignment(m_paragraphStart, m_doc.size(), g().align);
      m_paragraphStart = m_doc.size();
      m_done = true;
    }
    m_groups.pop_back();
  }

  void control() {
    if (m_pos >= m_in.size()) return;
    const char c = m_in[m_pos];
    if (!isLetter(c)) return symbol(c);
    const std::size_t start = m_pos;
    while (m_pos < m_in.size() && isLetter(m_in[m_pos])) ++m_pos;
    const std::string_view name = m_in.substr(start, m_pos - start);
    bool hasParam = false;
    const int param = parameter(hasParam);
    if (m_pos < m_in.size() && m_in[m_pos] == ' ') ++m_pos;
    const bool starred = m_star;
    m_star = false;
    if (m_groups.empty()) return;
    if (m_ucSkip > 0 && name != "bin") {   // a control word counts as one skipped character
      --m_ucSkip;
      return;
    }
    word(name, hasParam ? param : INT_MIN, starred);
  }

  // The numeric parameter, saturated to the int range.
  int parameter(bool& has) {
    bool negative = false;
    if (m_pos < m_in.size() && m_in[m_pos] == '-' && m_pos + 1 < m_in.size() &&
        isDigit(m_in[m_pos + 1])) {
      negative = true;
      ++m_pos;
    }
    long long v = 0;
    while (m_pos < m_in.size() && isDigit(m_in[m_pos])) {
      has = true;
      v = std::min<long long>(v * 10 + (m_in[m_pos] - '0'), INT_MAX);
      ++m_pos;
    }
    return int(negative ? -v : v);
  }

  void symbol(char c) {
    ++m_pos;
    const bool skipping = m_ucSkip > 0;
    if (c == '\'') {
      const int hi = m_pos < m_in.size() ? hexValue(m_in[m_pos]) : -1;
      const int lo = m_pos + 1 < m_in.size() ? hexValue(m_in[m_pos + 1]) : -1;
      if (hi < 0 || lo < 0) return;
      m_pos += 2;
      if (skipping) { --m_ucSkip; return; }
      return byte(static_cast<unsigned char>(hi * 16 + lo));
    }
    if (c == '*') { m_star = true; return; }
    if (skipping) { --m_ucSkip; return; }
    if (m_groups.empty()) return;
    switch (c) {
      case '\\': case '{': case '}': return character(char16_t(c));
      case '~': return character(0xA0);
      case '_': return character(u'-');
      case '\r': case '\n': return lineEnd();
      default: return;   // \- \: \| and unknown symbols
    }
  }

  void word(std::string_view name, int param, bool starred) {
    const rtf::KwInfo info = rtf::keyword(name);
    if (starred && info.kw != Kw::Transparent && info.kw != Kw::Pict) {
      setDest(Dest::Skip);   // an optional destination we do not know
      return;
    }
    const bool has = param != INT_MIN;
    const int n = has ? param : 1;
    Group& s = g();
    switch (info.kw) {
      case Kw::Ansicpg: if (n > 0) m_ansiCodePage = n; break;
      case Kw::CharacterSet: m_ansiCodePage = info.ch; break;
      case Kw::Deff: m_defaultFont = n; break;
      case Kw::Uc: s.uc = std::clamp(n, 0, 16); break;
      case Kw::U: unicode(n); break;
      case Kw::Bin: binary(has ? std::max(param, 0) : 0); break;
      case Kw::Fonttbl: setDest(Dest::FontTable); break;
      case Kw::Colortbl: setDest(Dest::ColorTable); m_color = {}; break;
      case Kw::Pict: startPicture(); break;
      case Kw::Object: setDest(Dest::Object); break;
      case Kw::Result:
        if (s.dest == Dest::Object) s.dest = Dest::Text;
        break;
      case Kw::Fldrslt: case Kw::Transparent: break;
      case Kw::SkipDest: setDest(Dest::Skip); break;
      case Kw::F: fontWord(n); break;
      case Kw::Fcharset: m_font.charset = n; break;
      case Kw::Cpg: m_font.codePage = n; break;
      case Kw::Red: m_color = (m_color & 0xFFFF00) | std::uint32_t(std::clamp(n, 0, 255)); break;
      case Kw::Green: m_color = (m_color & 0xFF00FF) | (std::uint32_t(std::clamp(n, 0, 255)) << 8); break;
      case Kw::Blue: m_color = (m_color & 0x00FFFF) | (std::uint32_t(std::clamp(n, 0, 255)) << 16); break;
      case Kw::Plain: flushBytes(); s.chr = CharState{}; break;
      case Kw::B: flushBytes(); s.chr.bold = n != 0; break;
      case Kw::I: flushBytes(); s.chr.italic = n != 0; break;
      case Kw::Ul: flushBytes(); s.chr.underline = n != 0; break;
      case Kw::UlNone: flushBytes(); s.chr.underline = false; break;
      case Kw::Fs: flushBytes(); if (n > 0) s.chr.halfPoints = std::min(n, 3276); break;
      case Kw::Cf: flushBytes(); s.chr.color = n; break;
      case Kw::Pard: case Kw::Ql: case Kw::Qj: s.align = Alignment::Left; break;
      case Kw::Qr: s.align = Alignment::Right; break;
      case Kw::Qc: s.align = Alignment::Center; break;
      case Kw::Par: case Kw::Line: lineEnd(); break;
      case Kw::Tab: character(u'\t'); break;
      case Kw::Cell: character(u'\t'); break;
      case Kw::Row: endRow(); break;
      case Kw::Char: character(info.ch); break;
      case Kw::PicKind: if (s.dest == Dest::Picture) { m_picture.kind = name; m_picture.kindParam = has ? param : -1; } break;
      case Kw::Picw: if (s.dest == Dest::Picture) m_picture.width = n; break;
      case Kw::Pich: if (s.dest == Dest::Picture) m_picture.height = n; break;
      case Kw::Picwgoal: if (s.dest == Dest::Picture) m_picture.goalWidth = n; break;
      case Kw::Pichgoal: if (s.dest == Dest::Picture) m_picture.goalHeight = n; break;
      case Kw::Picscalex: if (s.dest == Dest::Picture) m_picture.scaleX = n; break;
      case Kw::Picscaley: if (s.dest == Dest::Picture) m_picture.scaleY = n; break;
      case Kw::Unknown: break;
    }
    // A control word other than \'xx ends a multi-byte sequence.
    if (info.kw != Kw::U) flushBytes();
  }

  // Destinations only narrow: nothing inside a skipped group comes back.
  void setDest(Dest d) {
    flushBytes();
    if (g().dest == Dest::Skip) return;
    if (g().dest == Dest::FontTable && d == Dest::FontTable) return;
    g().dest = d;
  }

  void fontWord(int n) {
    if (g().dest == Dest::FontTable) {
      commitFont();
      m_font = FontEntry{};
      m_fontNumber = n;
      return;
    }
    flushBytes();
    g().chr.font = n;
  }

  void commitFont() {
    flushBytes();
    if (m_fontNumber == INT_MIN) return;
    std::u16string name = m_fontName;
    while (!name.empty() && name.back() == u' ') name.pop_back();
    while (!name.empty() && name.front() == u' ') name.erase(0, 1);
    m_font.name = toUtf8(name);
    if (m_fonts.size() < 4096 || m_fonts.count(m_fontNumber)) m_fonts[m_fontNumber] = m_font;
    m_fontNumber = INT_MIN;
    m_fontName.clear();
    m_cachedValid = false;
  }

  void startPicture() {
    if (g().dest != Dest::Text) {
      setDest(Dest::Skip);
      return;
    }
    flushBytes();
    g().dest = Dest::Picture;
    g().ownsPicture = true;
    m_picture = Picture{};
    m_nibble = -1;
  }

  void unicode(int n) {
    flushBytes();
    character(char16_t(std::uint16_t(n)));
    m_ucSkip = g().uc;
  }

  void binary(int n) {
    const std::size_t count = std::min<std::size_t>(std::size_t(n), m_in.size() - m_pos);
    if (g().dest == Dest::Picture) m_picture.data.append(m_in.substr(m_pos, count));
    m_pos += count;
  }

  void byte(unsigned char b) {
    if (m_ucSkip > 0) { --m_ucSkip; return; }
    if (g().dest == Dest::Picture) return;
    m_bytes += char(b);
  }

  // Bytes gathered from \'xx escapes and 8-bit text, decoded together so that
  // a double-byte character stays whole.
  void flushBytes() {
    if (m_bytes.empty()) return;
    const std::u16string units = decodeCodePage(currentCodePage(), m_bytes);
    m_bytes.clear();
    for (char16_t u : units) character(u);
  }

  int currentCodePage() {
    int charset = 0, codePage = 0;
    if (g().dest == Dest::FontTable) {
      charset = m_font.charset;
      codePage = m_font.codePage;
    } else if (const FontEntry* f = font(g().chr.font)) {
      charset = f->charset;
      codePage = f->codePage;
    } else {
      return m_ansiCodePage;
    }
    if (codePage > 0) return codePage;
    const int cp = charset == 1 ? 0 : codePageOfCharset(charset);
    return cp ? cp : m_ansiCodePage;
  }

  const FontEntry* font(int number) const {
    auto it = m_fonts.find(number < 0 ? m_defaultFont : number);
    if (it == m_fonts.end()) it = m_fonts.find(m_defaultFont);
    if (it == m_fonts.end() && !m_fonts.empty()) it = m_fonts.begin();
    return it == m_fonts.end() ? nullptr : &it->second;
  }

  void character(char16_t u) {
    if (m_ucSkip > 0) { --m_ucSkip; return; }
    flushBytes();
    Group& s = g();
    switch (s.dest) {
      case Dest::Text:
        // Line ends come only from \par and friends; U+FFFC is reserved
        // for pictures.
        if (u == u'\r' || u == u'\n') break;
        if (u == kPictureUnit) u = 0xFFFD;
        m_doc.append(std::u16string_view(&u, 1), formatId(), s.align); break;
      case Dest::FontTable:
        if (u == u';') commitFont();
        else if (m_fontNumber != INT_MIN && m_fontName.size() < 256) m_fontName += u;
        break;
      case Dest::ColorTable:
        if (u == u';') {
          if (m_colors.size() < 65536) m_colors.push_back(m_color);
          m_color = 0;
        }
        break;
      case Dest::Picture: pictureHex(u); break;
      case Dest::Skip: case Dest::Object: break;
    }
  }

  void pictureHex(char16_t u) {
    const int v = u < 0x80 ? hexValue(char(u)) : -1;
    if (v < 0) return;
    if (m_nibble < 0) {
      m_nibble = v;
    } else {
      m_picture.data += char(m_nibble * 16 + v);
      m_nibble = -1;
    }
  }

  void lineEnd() {
    flushBytes();
    if (g().dest != Dest::Text) return;
    m_doc.setAlignment(m_paragraphStart, m_doc.size(), g().align);
    m_doc.appendLineEnd(formatId(), g().align);
    m_paragraphStart = m_doc.size();
  }

  void endRow() {
    if (g().dest != Dest::Text) return;
    if (!m_doc.empty() && m_doc.units().back() == u'\t') m_doc.eraseTail(1);
    lineEnd();
  }

  std::uint32_t formatId() {
    const CharState& c = g().chr;
    if (m_cachedValid && c == m_cachedState) return m_cachedId;
    CharFormat f;
    if (const FontEntry* e = font(c.font)) {
      f.fontName = e->name.empty() ? kDefaultFontName : e->name;
      f.charset = e->charset;
    }
    f.halfPoints = c.halfPoints;
    f.color = c.color > 0 && std::size_t(c.color) < m_colors.size() ? m_colors[std::size_t(c.color)] : 0;
    f.bold = c.bold;
    f.italic = c.italic;
    f.underline = c.underline;
    m_cachedId = m_doc.intern(f);
    m_cachedState = c;
    m_cachedValid = true;
    return m_cachedId;
  }

  void finish() {
    if (m_groups.empty()) m_groups.push_back(Group{});
    flushBytes();
    m_doc.setAlignment(m_paragraphStart, m_doc.size(), g().align);
    // Every document ends with a paragraph mark that is not part of its text.
    const auto& u = m_doc.units();
    if (u.size() >= 2 && u[u.size() - 2] == u'\r' && u.back() == u'\n') m_doc.eraseTail(2);
  }

  std::string_view m_in;
  std::size_t m_pos = 0;
  std::vector<Group> m_groups;
  std::size_t m_skipDepth = 0;
  bool m_done = false;
  bool m_star = false;
  int m_ucSkip = 0;
  int m_ansiCodePage = kSystemCodePage;
  int m_defaultFont = 0;
  std::map<int, FontEntry> m_fonts;
  FontEntry m_font;
  int m_fontNumber = INT_MIN;
  std::u16string m_fontName;
  std::vector<std::uint32_t> m_colors;
  std::uint32_t m_color = 0;
  Picture m_picture;
  int m_nibble = -1;
  std::string m_bytes;
  std::u16string m_run;
  RichText m_doc;
  std::size_t m_paragraphStart = 0;
  CharState m_cachedState;
  std::uint32_t m_cachedId = 0;
  bool m_cachedValid = false;
};

}  // namespace

Result<RichText> readRtf(std::string_view rtf) {
  if (rtf.size() > kMaxRtfBytes)
    return Error{ErrorCode::TooLarge, "Le document RTF est trop volumineux."};
  const std::size_t start = rtf.find("{\\rtf");
  if (start == std::string_view::npos)
    return Error{ErrorCode::NotRtf, "Ce fichier n'est pas un document RTF."};
  return RtfReader(rtf.substr(start)).read();
}

}  // namespace ambrelo::html
