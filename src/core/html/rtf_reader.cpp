#include "core/html/rtf_reader.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cstdint>
#include <map>
#include <vector>

#include "core/html/char_script.h"
#include "core/html/codepage.h"
#include "core/html/hyperlink.h"
#include "core/html/rtf_keywords.h"
#include "core/html/symbol_font.h"

namespace ambrelo::html {
namespace {

using rtf::Kw;

// Deeper groups are read as plain brace counting with their content dropped.
constexpr std::size_t kMaxDepth = 512;

// Where decoded characters go. Skip and Object drop them, and Object turns back into Text at
// \result.
enum class Dest : std::uint8_t { Text, Skip, FontTable, ColorTable, Picture, Object, FieldInst };

// parameter() saturates to INT_MAX before negating, so no parsed value can equal INT_MIN. That
// lets INT_MIN mean "not given" here and "no parameter" in control().
constexpr int kUnset = INT_MIN;
// Characters past this count are dropped from a field instruction.
constexpr std::size_t kMaxFieldInstruction = 4096;

// What the associated control words (\af \afs \ab \ai) set for East Asian
// or complex-script text; what they leave unset follows the Latin text.
struct ScriptProps {
  int font = kUnset;
  int halfPoints = kUnset;
  // -1 leaves the Latin bold or italic in force; 0 or 1 overrides it for that script.
  std::int8_t bold = -1, italic = -1;
  bool operator==(const ScriptProps&) const = default;
};

struct CharState {
  int font = -1;   // -1: the document's default font
  // The size is in half points, so the default of 24 is 12 points.
  int halfPoints = 24;
  // An index into m_colors; resolve() gives colour 0 for index 0 and for any index outside the
  // table.
  int color = 0;
  bool bold = false, italic = false, underline = false;
  bool hidden = false;
  bool strike = false;
  VerticalPosition position = VerticalPosition::Baseline;
  bool rtl = false;   // \rtlch: a right-to-left run
  int link = -1;   // index of the HYPERLINK field's target, -1 for none
  // The script the associated properties apply to: \dbch, \rtlch, or
  // \loch \hich \ltrch for Latin text, where they act as \f \b \i.
  Script target = Script::Latin;
  ScriptProps asian, complex;
  // formatId() compares whole states, so any change, including the link, makes it intern fresh
  // ids.
  bool operator==(const CharState&) const = default;
};

// One entry per open brace. It starts as a copy of its parent, so formatting set inside a group is
// undone at its '}'.
struct Group {
  Dest dest = Dest::Text;
  CharState chr;
  Alignment align = Alignment::Left;
  int uc = 1;
  // Set only on the group where \pict was read; close() of that group appends the picture. open()
  // clears it on every child so nested groups do not append the picture again.
  bool ownsPicture = false;
};

struct FontEntry {
  std::string name;
  int charset = 0;
  // From \cpg; currentCodePage() prefers it to the charset.
  int codePage = 0;
  bool symbol = false;   // laid out as the Symbol font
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
  // m_in is only a view, so the input must outlive the reader. read() moves m_doc out, so it is
  // called once.
  explicit RtfReader(std::string_view in) : m_in(in) {}

  // The loop stops at the end of the input or when the outermost group closes. finish() runs in
  // both cases, even for unbalanced braces.
  RichText read() {
    m_groups.reserve(64);
    while (m_pos < m_in.size() && !m_done) step();
    finish();
    return std::move(m_doc);
  }

 private:
  Group& g() { return m_groups.back(); }

  // A group too deep to keep is handled before anything else, so its content never reaches the
  // group stack.
  void step() {
    const char c = m_in[m_pos];
    if (m_skipDepth > 0) return skipDeepGroup(c);
    switch (c) {
      case '{': ++m_pos; return open();
      case '}': ++m_pos; return close();
      case '\\': ++m_pos; return control();
      // Bare CR and LF bytes are not text; line ends come only from \par, \line and "\" followed
      // by a newline.
      case '\r': case '\n': ++m_pos; return;
      default: break;
    }
    if (m_groups.empty()) {   // junk before the document's brace
      ++m_pos;
      return;
    }
    const bool printable = c >= 0x20 && c < 0x7F;
    // A printable byte right after a lead byte is decoded together with the lead, instead of
    // starting a plain run.
    if (printable && m_pendingLead) {   // the trail byte of a double-byte character
      ++m_pos;
      return byte(static_cast<unsigned char>(c));
    }
    if (g().dest == Dest::Text && m_ucSkip == 0 && printable && !symbolFont()) return plainRun();
    ++m_pos;
    if (c == '\t') return character(u'\t');
    if (static_cast<unsigned char>(c) >= 0x80) return byte(static_cast<unsigned char>(c));
    // Other control bytes below 0x20 are dropped.
    if (c >= 0x20) character(symbolUnit(char16_t(c)));
  }

  // Only braces are counted here. A backslash consumes the next byte, so \{ and \} leave the depth
  // alone. The '}' that brings the count back to 0 belongs to the group that was never pushed, so
  // m_groups is not popped for it.
  void skipDeepGroup(char c) {
    ++m_pos;
    if (c == '\\' && m_pos < m_in.size()) ++m_pos;   // an escaped brace
    else if (c == '{') ++m_skipDepth;
    else if (c == '}') --m_skipDepth;
  }

  // A run of printable ASCII in the document's text, appended at once.
  void plainRun() {
    // Pending bytes are decoded first, so they stay in front of this run.
    flushBytes();
    std::size_t end = m_pos;
    while (end < m_in.size()) {
      const char c = m_in[end];
      // The run stops at any byte that step() treats specially.
      if (c < 0x20 || c >= 0x7F || c == '\\' || c == '{' || c == '}') break;
      ++end;
    }
    if (g().chr.hidden) {
      m_pos = end;
    } else if (g().chr.rtl) {   // its punctuation and spaces are not Latin
      while (m_pos < end) character(char16_t(m_in[m_pos++]));
    } else {
      // m_run is reused across runs; each ASCII byte widens to the same UTF-16 unit.
      m_run.assign(m_in.begin() + std::ptrdiff_t(m_pos), m_in.begin() + std::ptrdiff_t(end));
      m_doc.append(m_run, formatId(Script::Latin), g().align);
      m_pos = end;
    }
  }

  void open() {
    flushBytes();
    m_ucSkip = 0;
    // At kMaxDepth open groups, the new group is not pushed, and skipDeepGroup() counts from 1 to
    // the matching brace.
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
    // A copy is taken because the group is popped below, after commitFont() and the picture append
    // have used it.
    const Group done = g();
    // The last font entry is stored even if its name has no closing ';'.
    if (done.dest == Dest::FontTable) commitFont();
    if (done.ownsPicture && !g().chr.hidden)
      m_doc.appendPicture(std::move(m_picture), formatId(Script::Latin), g().align);
    // Closing the outermost group sets the alignment of the last paragraph and stops the read;
    // bytes after it are ignored.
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
    // One space after a control word is its delimiter, not text.
    if (m_pos < m_in.size() && m_in[m_pos] == ' ') ++m_pos;
    // \* applies only to the control word right after it.
    const bool starred = m_star;
    m_star = false;
    if (m_groups.empty()) return;
    // \bin still runs during a skip, so its raw bytes are jumped over instead of being parsed as
    // RTF.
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
      // Clamping at each digit keeps v at or below INT_MAX, so v * 10 cannot overflow long long.
      v = std::min<long long>(v * 10 + (m_in[m_pos] - '0'), INT_MAX);
      ++m_pos;
    }
    return int(negative ? -v : v);
  }

  void symbol(char c) {
    ++m_pos;
    const bool skipping = m_ucSkip > 0;
    // \'xx needs two hex digits; for example, \'e9 buffers byte 0xE9 for decoding. If a digit is
    // missing, both following characters stay in the input and are read as ordinary text.
    if (c == '\'') {
      const int hi = m_pos < m_in.size() ? hexValue(m_in[m_pos]) : -1;
      const int lo = m_pos + 1 < m_in.size() ? hexValue(m_in[m_pos + 1]) : -1;
      if (hi < 0 || lo < 0) return;
      m_pos += 2;
      // A \'xx escape counts as one skipped fallback character.
      if (skipping) { --m_ucSkip; return; }
      return byte(static_cast<unsigned char>(hi * 16 + lo));
    }
    if (c == '*') { m_star = true; return; }
    if (skipping) { --m_ucSkip; return; }
    if (m_groups.empty()) return;
    // Inside a double-byte character, \\, \{ or \} is the trail byte, not a literal character.
    if (m_pendingLead && (c == '\\' || c == '{' || c == '}'))
      return byte(static_cast<unsigned char>(c));   // an escaped trail byte
    switch (c) {
      case '\\': case '{': case '}': return character(char16_t(c));
      case '~': return character(0xA0);
      case '_': return character(u'-');
      // A backslash followed by a newline is a paragraph end, like \par.
      case '\r': case '\n': return lineEnd();
      default: return;   // \- \: \| and unknown symbols
    }
  }

  void word(std::string_view name, int param, bool starred) {
    const rtf::KwInfo info = rtf::keyword(name);
    // An unknown word after \* starts a destination that is dropped. Kw::Unknown is not in the
    // exceptions, so an unrecognised starred word always skips its group.
    if (starred && info.kw != Kw::Transparent && info.kw != Kw::Pict && info.kw != Kw::Fldinst) {
      setDest(Dest::Skip);   // an optional destination we do not know
      return;
    }
    const bool has = param != INT_MIN;
    // A word without a parameter acts as 1, so \b turns bold on and \b0 turns it off.
    const int n = has ? param : 1;
    Group& s = g();
    switch (info.kw) {
      case Kw::Ansicpg: if (n > 0) m_ansiCodePage = n; break;
      case Kw::CharacterSet: m_ansiCodePage = info.ch; break;
      case Kw::Deff: m_defaultFont = n; break;
      case Kw::Uc: s.uc = std::clamp(n, 0, 16); break;
      case Kw::U: unicode(n); break;
      // \bin without a parameter reads no bytes.
      case Kw::Bin: binary(has ? std::max(param, 0) : 0); break;
      case Kw::Fonttbl: setDest(Dest::FontTable); break;
      // The colour being built is reset so that values from before the table do not leak into its
      // first entry.
      case Kw::Colortbl: setDest(Dest::ColorTable); m_color = {}; break;
      case Kw::Pict: startPicture(); break;
      case Kw::Object: setDest(Dest::Object); break;
      case Kw::Result:
        if (s.dest == Dest::Object) s.dest = Dest::Text;
        break;
      case Kw::Field: m_fieldInstruction.clear(); break;
      case Kw::Fldinst: setDest(Dest::FieldInst); m_fieldInstruction.clear(); break;
      // The text of the result group takes the link of the instruction read just before it;
      // pending bytes are flushed first so they stay outside the link.
      case Kw::Fldrslt: flushBytes(); s.chr.link = linkIndex(); break;
      case Kw::Transparent: break;
      case Kw::SkipDest: setDest(Dest::Skip); break;
      case Kw::F: fontWord(n); break;
      case Kw::Fcharset: m_font.charset = n; break;
      case Kw::Cpg: m_font.codePage = n; break;
      // Red is the low byte, green the middle and blue the high byte; for example,
      // \red255\green128\blue0 gives 0x0080FF.
      case Kw::Red: m_color = (m_color & 0xFFFF00) | std::uint32_t(std::clamp(n, 0, 255)); break;
      case Kw::Green: m_color = (m_color & 0xFF00FF) | (std::uint32_t(std::clamp(n, 0, 255)) << 8); break;
      case Kw::Blue: m_color = (m_color & 0x00FFFF) | (std::uint32_t(std::clamp(n, 0, 255)) << 16); break;
      case Kw::Plain: plain(); break;
      case Kw::B: flushBytes(); s.chr.bold = n != 0; break;
      case Kw::I: flushBytes(); s.chr.italic = n != 0; break;
      case Kw::Ul: flushBytes(); s.chr.underline = n != 0; break;
      case Kw::UlNone: flushBytes(); s.chr.underline = false; break;
      // A size of zero or below is ignored, and anything larger is capped at 3276 half points.
      case Kw::Fs: flushBytes(); if (n > 0) s.chr.halfPoints = std::min(n, 3276); break;
      case Kw::Cf: flushBytes(); s.chr.color = n; break;
      case Kw::Hidden: flushBytes(); s.chr.hidden = n != 0; break;
      case Kw::Super: flushBytes(); s.chr.position = VerticalPosition::Superscript; break;
      case Kw::Sub: flushBytes(); s.chr.position = VerticalPosition::Subscript; break;
      case Kw::NoSuperSub: flushBytes(); s.chr.position = VerticalPosition::Baseline; break;
      case Kw::Strike: flushBytes(); s.chr.strike = n != 0; break;
      case Kw::Ltrch: s.chr.rtl = false; s.chr.target = Script::Latin; break;
      case Kw::Rtlch: s.chr.rtl = true; s.chr.target = Script::Complex; break;
      case Kw::Loch: case Kw::Hich: s.chr.target = Script::Latin; break;
      case Kw::Dbch: s.chr.target = Script::Asian; break;
      case Kw::Ab: case Kw::Ai: case Kw::Af: case Kw::Afs:
        flushBytes();
        associated(info.kw, n);
        break;
      // \pard resets only the alignment, and justified text is treated as left-aligned.
      case Kw::Pard: case Kw::Ql: case Kw::Qj: s.align = Alignment::Left; break;
      case Kw::Qr: s.align = Alignment::Right; break;
      case Kw::Qc: s.align = Alignment::Center; break;
      case Kw::Par: case Kw::Line: lineEnd(); break;
      case Kw::Tab: character(u'\t'); break;
      case Kw::Cell: character(u'\t'); break;
      // \row closes the line; endRow() first drops the tab written by the row's last \cell.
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

  // Latin text takes \ab and \ai as \b and \i; its font and size come
  // from \f and \fs alone (writers give \hich\af and \loch\f the same font).
  void associated(Kw kw, int n) {
    // For Latin text, \ab and \ai act directly, while \af and \afs are ignored.
    CharState& c = g().chr;
    if (c.target == Script::Latin) {
      if (kw == Kw::Ab) c.bold = n != 0;
      if (kw == Kw::Ai) c.italic = n != 0;
      return;
    }
    ScriptProps& p = c.target == Script::Asian ? c.asian : c.complex;
    switch (kw) {
      case Kw::Ab: p.bold = n != 0; break;
      case Kw::Ai: p.italic = n != 0; break;
      case Kw::Af: p.font = n; break;
      case Kw::Afs: if (n > 0) p.halfPoints = std::min(n, 3276); break;
      default: break;
    }
  }

  // \plain resets the character formatting; a link is not formatting.
  void plain() {
    flushBytes();
    const int link = g().chr.link;
    // Resetting the state also clears \rtlch and the script target.
    g().chr = CharState{};
    g().chr.link = link;
  }

  // The target of the field whose instruction was just read, kept once.
  int linkIndex() {
    // Only a link with the same target as the previous one reuses its index; repeats that are not
    // adjacent are stored again. After 65536 entries, new targets get -1 and the text is not
    // linked.
    const std::string target = hyperlinkTarget(m_fieldInstruction);
    m_fieldInstruction.clear();
    if (target.empty()) return -1;
    if (m_links.empty() || m_links.back() != target) {
      if (m_links.size() >= 65536) return -1;
      m_links.push_back(target);
    }
    return int(m_links.size() - 1);
  }

  // Destinations only narrow: nothing inside a skipped group comes back.
  void setDest(Dest d) {
    flushBytes();
    if (g().dest == Dest::Skip) return;
    // A nested \fonttbl does not restart the font table that is already being read.
    if (g().dest == Dest::FontTable && d == Dest::FontTable) return;
    g().dest = d;
  }

  // Inside the font table, \fN starts a new entry after storing the one before it; elsewhere it
  // selects the font for the text.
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

  // Leading and trailing spaces are trimmed from the name. Once 4096 fonts are stored, only
  // numbers already present can be replaced. The cached format ids are invalidated because
  // resolve() reads m_fonts.
  void commitFont() {
    flushBytes();
    // Nothing is stored when no \fN came before the name.
    if (m_fontNumber == INT_MIN) return;
    std::u16string name = m_fontName;
    while (!name.empty() && name.back() == u' ') name.pop_back();
    while (!name.empty() && name.front() == u' ') name.erase(0, 1);
    m_font.name = toUtf8(name);
    m_font.symbol = isSymbolFont(m_font.name, m_font.charset);
    if (m_fonts.size() < 4096 || m_fonts.count(m_fontNumber)) m_fonts[m_fontNumber] = m_font;
    m_fontNumber = INT_MIN;
    m_fontName.clear();
    m_cachedValid = false;
  }

  // A \pict found outside the document's text is dropped with its group.
  void startPicture() {
    if (g().dest != Dest::Text) {
      setDest(Dest::Skip);
      return;
    }
    flushBytes();
    g().dest = Dest::Picture;
    g().ownsPicture = true;
    m_picture = Picture{};
    // Clearing the half-read hex digit keeps a stray digit from earlier from pairing with this
    // picture's first digit.
    m_nibble = -1;
  }

  void unicode(int n) {
    flushBytes();
    const auto u = char16_t(std::uint16_t(n));
    character(u >= 0xF020 && u <= 0xF0FF ? symbolUnit(u) : u);
    // The skip count is set after the character, so only the fallback characters that follow it
    // are skipped.
    m_ucSkip = g().uc;
  }

  void binary(int n) {
    // The count is capped to the bytes that remain, so \bin cannot step past the end of the input.
    const std::size_t count = std::min<std::size_t>(std::size_t(n), m_in.size() - m_pos);
    if (g().dest == Dest::Picture) m_picture.data.append(m_in.substr(m_pos, count));
    m_pos += count;
  }

  // A lead byte of a double-byte code page makes the next byte its trail,
  // whether escaped or written as a plain character.
  void byte(unsigned char b) {
    if (m_ucSkip > 0) { --m_ucSkip; return; }
    if (g().dest == Dest::Picture) return;
    // The code page is fixed by the first buffered byte, and the other bytes of the sequence are
    // decoded in it.
    if (m_bytes.empty()) m_bytesCodePage = currentCodePage();
    // A byte is a lead only when it is not itself a trail, so after lead and trail the flag is
    // false again.
    m_pendingLead = !m_pendingLead && isLeadByte(m_bytesCodePage, b);
    m_bytes += char(b);
  }

  // Bytes gathered from \'xx escapes and 8-bit text, decoded together so that
  // a double-byte character stays whole.
  void flushBytes() {
    m_pendingLead = false;
    if (m_bytes.empty()) return;
    std::u16string units;
    // Symbol fonts map each byte on its own instead of decoding through a code page.
    if (g().dest == Dest::Text && symbolFont()) {
      for (char b : m_bytes) units += symbolToUnicode(static_cast<unsigned char>(b));
    } else {
      units = decodeCodePage(m_bytesCodePage, m_bytes);
    }
    m_bytes.clear();
    for (char16_t u : units) character(u);
  }

  bool symbolFont() {
    const FontEntry* f = font(g().chr.font);
    return f && f->symbol;
  }

  // Only the document's text is drawn in its font; font names and field
  // instructions are plain characters.
  char16_t symbolUnit(char16_t u) {
    return g().dest == Dest::Text && symbolFont() ? symbolToUnicode(u) : u;
  }

  // The order is \cpg, then the font's charset, then m_ansiCodePage. Charset 1, like any charset
  // with no known code page, falls back to m_ansiCodePage.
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

  // A negative or unknown number falls back to \deff, and then to the lowest-numbered font. The
  // result is null only when no font has been stored.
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
      case Dest::Text: {
        // Line ends come only from \par and friends; U+FFFC is reserved
        // for pictures. Hidden text is not part of what anyone reads.
        if (u == u'\r' || u == u'\n' || s.chr.hidden) break;
        // U+FFFC in the text becomes U+FFFD, so only appendPicture() produces the picture unit.
        if (u == kPictureUnit) u = 0xFFFD;
        // A low surrogate belongs to the script of its high one.
        if (u < 0xDC00 || u >= 0xE000) m_script = scriptOf(u, s.chr.rtl);
        m_doc.append(std::u16string_view(&u, 1), formatId(m_script), s.align);
        break;
      }
      case Dest::FieldInst:
        if (m_fieldInstruction.size() < kMaxFieldInstruction) m_fieldInstruction += u;
        break;
      case Dest::FontTable:
        // ';' ends a font entry. Name characters are kept only after an \fN, and only up to 256 of
        // them.
        if (u == u';') commitFont();
        else if (m_fontNumber != INT_MIN && m_fontName.size() < 256) m_fontName += u;
        break;
      case Dest::ColorTable:
        if (u == u';') {
          // Each ';' adds the colour built so far, so an entry with no colour words stores 0.
          // Entries past 65536 are dropped.
          if (m_colors.size() < 65536) m_colors.push_back(m_color);
          m_color = 0;
        }
        break;
      case Dest::Picture: pictureHex(u); break;
      case Dest::Skip: case Dest::Object: break;
    }
  }

  void pictureHex(char16_t u) {
    // Anything that is not a hex digit, such as white space, is ignored. Two digits make one byte,
    // high nibble first.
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
    // In a field instruction, a paragraph end becomes a space.
    if (g().dest == Dest::FieldInst) return character(u' ');
    // A hidden paragraph mark joins its paragraph to the next one.
    if (g().dest != Dest::Text || g().chr.hidden) return;
    // The alignment in force at the paragraph mark is applied to the whole paragraph.
    m_doc.setAlignment(m_paragraphStart, m_doc.size(), g().align);
    m_doc.appendLineEnd(formatId(Script::Latin), g().align);
    m_paragraphStart = m_doc.size();
  }

  void endRow() {
    if (g().dest != Dest::Text) return;
    // The tab from the row's last \cell is removed so that the line does not end in a tab.
    if (!m_doc.empty() && m_doc.units().back() == u'\t') m_doc.eraseTail(1);
    lineEnd();
  }

  // The format of a character of `script` in the current state, interned
  // once per state and script.
  std::uint32_t formatId(Script script) {
    const CharState& c = g().chr;
    // A new state clears the ids for all three scripts; an id is interned only when a script first
    // needs it.
    if (!m_cachedValid || !(c == m_cachedState)) {
      m_cachedState = c;
      m_cachedValid = true;
      m_cachedIds.fill(kNoId);
    }
    std::uint32_t& id = m_cachedIds[std::size_t(script)];
    if (id == kNoId) id = m_doc.intern(resolve(c, script));
    return id;
  }

  CharFormat resolve(const CharState& c, Script script) {
    int fontNumber = c.font;
    CharFormat f;
    f.halfPoints = c.halfPoints;
    f.bold = c.bold;
    f.italic = c.italic;
    // Only Asian and complex text take the associated properties; a value left at kUnset or -1
    // keeps the Latin one.
    if (script != Script::Latin) {
      const ScriptProps& p = script == Script::Asian ? c.asian : c.complex;
      if (p.font != kUnset) fontNumber = p.font;
      if (p.halfPoints != kUnset) f.halfPoints = p.halfPoints;
      if (p.bold >= 0) f.bold = p.bold != 0;
      if (p.italic >= 0) f.italic = p.italic != 0;
    }
    if (const FontEntry* e = font(fontNumber)) {
      f.fontName = e->name.empty() ? kDefaultFontName : e->name;
      f.charset = e->charset;
    }
    // Index 0 and any index outside m_colors resolve to colour 0.
    f.color = c.color > 0 && std::size_t(c.color) < m_colors.size() ? m_colors[std::size_t(c.color)] : 0;
    f.underline = c.underline;
    f.position = c.position;
    f.strike = c.strike;
    // link is always an index returned by linkIndex(), and m_links only grows, so the index stays
    // valid.
    if (c.link >= 0) f.link = m_links[std::size_t(c.link)];
    return f;
  }

  void finish() {
    // Input that never opened a group still needs a current group for flushBytes() and g().
    if (m_groups.empty()) m_groups.push_back(Group{});
    flushBytes();
    m_doc.setAlignment(m_paragraphStart, m_doc.size(), g().align);
    // Every document ends with a paragraph mark that is not part of its text.
    const auto& u = m_doc.units();
    // When the text ends with a paragraph mark, its '\r' and '\n' are removed.
    if (u.size() >= 2 && u[u.size() - 2] == u'\r' && u.back() == u'\n') m_doc.eraseTail(2);
  }

  std::string_view m_in;
  std::size_t m_pos = 0;
  std::vector<Group> m_groups;
  // Above zero, step() counts braces of a group past kMaxDepth instead of parsing it.
  std::size_t m_skipDepth = 0;
  bool m_done = false;
  bool m_star = false;
  int m_ucSkip = 0;
  int m_ansiCodePage = kSystemCodePage;
  int m_defaultFont = 0;
  std::map<int, FontEntry> m_fonts;
  FontEntry m_font;
  // The number given by the \fN of the font entry being read, or INT_MIN before any \fN.
  int m_fontNumber = INT_MIN;
  std::u16string m_fontName;
  std::vector<std::uint32_t> m_colors;
  std::uint32_t m_color = 0;
  Picture m_picture;
  int m_nibble = -1;
  std::string m_bytes;
  int m_bytesCodePage = kSystemCodePage;
  // True right after a lead byte; the next byte is then treated as its trail.
  bool m_pendingLead = false;
  Script m_script = Script::Latin;
  std::u16string m_fieldInstruction;
  std::vector<std::string> m_links;
  std::u16string m_run;
  RichText m_doc;
  // Where the current paragraph starts in m_doc; lineEnd() and close() apply alignment from here.
  std::size_t m_paragraphStart = 0;
  static constexpr std::uint32_t kNoId = UINT32_MAX;
  CharState m_cachedState;
  // One cached id per Script value, used as the array index; kNoId until that script is interned.
  std::array<std::uint32_t, 3> m_cachedIds{};
  bool m_cachedValid = false;
};

}  // namespace

Result<RichText> readRtf(std::string_view rtf) {
  // The size limit is checked before the input is scanned. Bytes before the first "{\rtf" are
  // ignored.
  if (rtf.size() > kMaxRtfBytes)
    return Error{ErrorCode::TooLarge, "Le document RTF est trop volumineux."};
  const std::size_t start = rtf.find("{\\rtf");
  if (start == std::string_view::npos)
    return Error{ErrorCode::NotRtf, "Ce fichier n'est pas un document RTF."};
  return RtfReader(rtf.substr(start)).read();
}

}  // namespace ambrelo::html
