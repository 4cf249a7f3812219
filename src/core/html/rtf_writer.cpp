/*
 * Turns a range of a RichText into one complete RTF document in two passes over that range. The
 * first pass collects each distinct font (name and charset pair) and each non-zero colour into
 * tables, and their positions become the \f and \cf numbers. The second pass writes the header and
 * body into one growing string. While writing, the writer tracks the format, alignment and
 * underline the reader will have in force, and any open hyperlink field, so it emits only the
 * control words that change something. m_needSpace records whether a control word was just written
 * that a following letter or digit must be kept apart from.
 */
#include "core/html/rtf_writer.h"

#include <charconv>
#include <vector>

#include "core/html/codepage.h"
#include "core/html/hyperlink.h"

namespace ambrelo::html {
namespace {

constexpr char kHex[] = "0123456789abcdef";

// One font table entry; two formats share an entry only when both name and charset match.
struct Font {
  std::string name;
  int charset;
  bool operator==(const Font&) const = default;
};

class RtfWriter {
 public:
  // Keeps references to doc and emptyFormat, so both must outlive the writer.
  RtfWriter(const RichText& doc, std::size_t from, std::size_t to, const CharFormat& emptyFormat)
      : m_doc(doc), m_from(from), m_to(to), m_emptyFormat(emptyFormat) {}

  // The tables must be complete before the header is written and before any \f or \cf number is
  // looked up, so collectTables runs first; the reserve guesses two output bytes per unit plus
  // room for the header.
  std::string write(bool finalMark) {
    collectTables();
    m_out.reserve((m_to - m_from) * 2 + 256);
    writeHeader();
    writeBody(finalMark);
    m_out += "}\r\n";
    return std::move(m_out);
  }

 private:
  void collectTables() {
    std::uint32_t lastId = UINT32_MAX;
    for (std::size_t i = m_from; i < m_to; ++i) {
      // Only a change of format id leads to a lookup, since consecutive units with one id share
      // one format.
      if (m_doc.formatId(i) == lastId) continue;
      lastId = m_doc.formatId(i);
      noteFormat(m_doc.format(i));
    }
    // An empty range still gets its font and colour into the tables, because writeBody writes
    // emptyFormat for it.
    if (m_from == m_to) noteFormat(m_emptyFormat);
  }

  void noteFormat(const CharFormat& f) {
    if (indexOf(m_fonts, Font{f.fontName, f.charset}) < 0)
      m_fonts.push_back(Font{f.fontName, f.charset});
    // Colour 0 is written as \cf0, the automatic entry, and is kept out of the table.
    if (f.color != 0 && indexOf(m_colors, f.color) < 0) m_colors.push_back(f.color);
  }

  // Linear search returning the position of the first equal element, or -1.
  template <class T>
  static int indexOf(const std::vector<T>& v, const T& x) {
    for (std::size_t i = 0; i < v.size(); ++i)
      if (v[i] == x) return int(i);
    return -1;
  }

  void writeHeader() {
    // Fonts are numbered by their position in m_fonts, so \f0 is the first font noted, and \deff0
    // also makes it the default.
    m_out += "{\\rtf1\\ansi\\ansicpg1252\\deff0\\deflang1036{\\fonttbl";
    for (std::size_t i = 0; i < m_fonts.size(); ++i) {
      m_out += "{\\f";
      number(int(i));
      m_out += "\\fnil\\fcharset";
      number(m_fonts[i].charset);
      // The space ends the \fcharset number and is written directly, so m_needSpace is cleared to
      // keep fontName from adding another space before a letter.
      m_out += ' ';
      m_needSpace = false;
      fontName(m_fonts[i]);
      m_out += ";}";
    }
    m_out += "}\r\n";
    if (!m_colors.empty()) {
      // The leading ';' is the empty entry 0, so formatChange writes a table position plus one.
      // Colours hold red in the low byte, then green, then blue: 0x00336699 gives
      // \red153\green102\blue51.
      m_out += "{\\colortbl ;";
      for (std::uint32_t c : m_colors) {
        m_out += "\\red";
        number(int(c & 0xFF));
        m_out += "\\green";
        number(int((c >> 8) & 0xFF));
        m_out += "\\blue";
        number(int((c >> 16) & 0xFF));
        m_out += ';';
      }
      m_out += "}\r\n";
    }
    m_out += "\\viewkind4\\uc1";
  }

  void fontName(const Font& f) {
    // Names of printable ASCII without RTF delimiters go out as they are; others are escaped
    // character by character in the font's own code page.
    if (isPlainAscii(f.name)) {
      m_out += f.name;
      return;
    }
    const std::u16string name = fromUtf8(f.name);
    for (std::size_t i = 0; i < name.size(); ++i) {
      if (name[i] == u';') continue;   // would end the table entry
      character(name, i, codePageOf(f.charset));
    }
  }

  static bool isPlainAscii(std::string_view s) {
    for (char c : s)
      if (c < 0x20 || c >= 0x7F || c == '\\' || c == '{' || c == '}' || c == ';') return false;
    return true;
  }

  // The code page for \'xx escapes; 0 for a symbol font, whose bytes word
  // processors read as symbol glyphs: its text goes out as \uN? only.
  static int codePageOf(int charset) {
    if (charset == 2) return 0;
    // A charset with no known code page falls back to the system code page.
    const int cp = codePageOfCharset(charset);
    return cp ? cp : kSystemCodePage;
  }

  void writeBody(bool finalMark) {
    bool paragraphStart = true;
    for (std::size_t i = m_from; i < m_to; ++i) {
      const char16_t c = m_doc.units()[i];
      // The \n of a \r\n pair is skipped so that the pair ends a single paragraph.
      if (c == u'\n' && i > m_from && m_doc.units()[i - 1] == u'\r') continue;
      const bool lineEnd = c == u'\r' || c == u'\n';
      if (lineEnd) closeField();   // a link never spans paragraphs
      // The first unit of each paragraph decides its alignment.
      if (paragraphStart) alignment(m_doc.alignment(i));
      paragraphStart = false;
      if (!lineEnd) link(m_doc.format(i).link);
      // Line ends also get a format change, so each \par is written in the format of its own unit.
      formatChange(m_doc.format(i));
      if (lineEnd) {
        m_out += "\\par\r\n";
        // The \r\n after \par already delimits the control word, so no space is owed.
        m_needSpace = false;
        paragraphStart = true;
      } else if (c == kPictureUnit) {
        picture(m_doc.pictureAt(i));
      } else {
        // character returns the index of the last unit it used, so the loop steps past the low
        // half of a surrogate pair.
        i = character(m_doc.units(), i, codePageOf(m_doc.format(i).charset));
      }
    }
    closeField();
    // With an empty range nothing above wrote \pard or a format, so both are written here and the
    // document carries emptyFormat.
    if (m_from == m_to) {
      alignment(Alignment::Left);
      formatChange(m_emptyFormat);
    }
    if (finalMark) {
      // An underline still in force is ended first, so the final paragraph mark is written without
      // it.
      if (m_underline) word("\\ulnone");
      m_out += "\\par\r\n";
    }
  }

  void alignment(Alignment a) {
    // m_started makes the first call always write \pard; since \pard resets paragraph properties,
    // left alignment needs no word of its own.
    if (m_started && a == m_align) return;
    m_started = true;
    m_align = a;
    word("\\pard");
    if (a == Alignment::Right) word("\\qr");
    if (a == Alignment::Center) word("\\qc");
  }

  // A run of linked text is the result of a HYPERLINK field. Formatting
  // inside the field's groups ends with them: the format in force before the
  // field is restored.
  void link(const std::string& target) {
    // Called for every unit that is not a line end; consecutive units with the same target stay
    // inside the open field.
    if (target == m_link) return;
    closeField();
    if (target.empty()) return;
    m_out += "{\\field{\\*\\fldinst ";
    m_needSpace = false;
    const std::u16string instruction = hyperlinkInstruction(target);
    for (std::size_t k = 0; k < instruction.size(); ++k) k = character(instruction, k, 0);
    m_out += "}{\\fldrslt ";
    m_needSpace = false;
    m_link = target;
    // The reader returns to the format and underline in force now when the field's groups close,
    // so they are saved for closeField to restore.
    m_beforeField = m_current;
    m_underlineBeforeField = m_underline;
  }

  void closeField() {
    if (m_link.empty()) return;
    // Closes the \fldrslt group and then the \field group.
    m_out += "}}";
    m_needSpace = false;
    m_link.clear();
    m_current = m_beforeField;
    m_underline = m_underlineBeforeField;
  }

  void formatChange(const CharFormat& f) {
    // Formats are compared by value, so an identical format at another address writes nothing.
    if (m_current && *m_current == f) return;
    const bool first = !m_current;
    // The first call compares against a default CharFormat but always writes \f and \fs, and
    // writes the colour only when it is not 0.
    const CharFormat old = first ? CharFormat{} : *m_current;
    if (first ? f.color != 0 : f.color != old.color) {
      word("\\cf");
      // The position is raised by one past the empty entry 0, so the second colour noted is
      // written \cf2.
      number(f.color == 0 ? 0 : indexOf(m_colors, f.color) + 1);
    }
    if (f.bold != old.bold) word(f.bold ? "\\b" : "\\b0");
    if (f.italic != old.italic) word(f.italic ? "\\i" : "\\i0");
    if (f.underline != old.underline) word(f.underline ? "\\ul" : "\\ulnone");
    if (f.position != old.position) {
      word(f.position == VerticalPosition::Superscript ? "\\super"
           : f.position == VerticalPosition::Subscript ? "\\sub"
                                                      : "\\nosupersub");
    }
    if (f.strike != old.strike) word(f.strike ? "\\strike" : "\\strike0");
    m_underline = f.underline;
    if (first || f.fontName != old.fontName || f.charset != old.charset) {
      word("\\f");
      number(indexOf(m_fonts, Font{f.fontName, f.charset}));
    }
    if (first || f.halfPoints != old.halfPoints) {
      word("\\fs");
      number(f.halfPoints);
    }
    // The address is kept, not a copy, so the format passed in must stay alive while it is
    // current.
    m_current = &f;
  }

  // Writes the character at text[i] (a surrogate pair takes two units) and
  // returns the index of its last unit.
  std::size_t character(std::u16string_view text, std::size_t i, int codePage) {
    const char16_t c = text[i];
    // Printable ASCII is written as itself, with a backslash before the three RTF specials; after
    // a control word a space goes first, so \b followed by 'a' is not read as \ba.
    if (c >= 0x20 && c < 0x7F) {
      if (c == u'\\' || c == u'{' || c == u'}') {
        m_out += '\\';
      } else if (m_needSpace) {
        m_out += ' ';
      }
      m_out += char(c);
      m_needSpace = false;
      return i;
    }
    if (c == u'\t') {
      word("\\tab");
      return i;
    }
    char32_t cp = c;
    std::size_t last = i;
    // A high surrogate followed by a low one is one code point: D83D DE00 gives 0x10000 + (0x3D <<
    // 10) + 0x200 = 0x1F600. A lone surrogate stays a unit of its own.
    if (c >= 0xD800 && c < 0xDC00 && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
        text[i + 1] < 0xE000) {
      cp = 0x10000 + ((char32_t(c) - 0xD800) << 10) + (text[i + 1] - 0xDC00);
      last = i + 1;
    }
    std::string bytes;
    // Characters the code page can encode become its bytes as \'xx; ASCII units that reach this
    // point are control characters and take one \'xx each.
    if (c >= 0x80 && codePage > 0 && encodeCodePage(codePage, cp, bytes)) {
      for (char b : bytes) byteEscape(static_cast<unsigned char>(b));
    } else if (c < 0x80) {
      byteEscape(static_cast<unsigned char>(c));   // control characters
    } else {
      for (std::size_t k = i; k <= last; ++k) {
        m_out += "\\u";
        number(int(std::int16_t(text[k])));
        m_out += '?';
      }
    }
    // A fixed-length \'xx and the trailing '?' both end their escapes, so no space is owed.
    m_needSpace = false;
    return last;
  }

  void byteEscape(unsigned char b) {
    m_out += "\\'";
    m_out += kHex[b >> 4];
    m_out += kHex[b & 15];
  }

  void picture(const Picture& p) {
    m_out += "{\\pict";
    // The kind is written as a control word, with its parameter only when kindParam is not
    // negative.
    if (!p.kind.empty()) {
      m_out += '\\';
      word(p.kind.c_str());
      if (p.kindParam >= 0) number(p.kindParam);
    }
    const std::pair<const char*, int> dims[] = {
        {"\\picw", p.width},         {"\\pich", p.height},
        {"\\picwgoal", p.goalWidth}, {"\\pichgoal", p.goalHeight},
        {"\\picscalex", p.scaleX},   {"\\picscaley", p.scaleY}};
    // All six sizes are always written, whatever their values.
    for (const auto& [name, value] : dims) {
      word(name);
      number(value);
    }
    m_out += "\r\n";
    for (std::size_t k = 0; k < p.data.size(); ++k) {
      const auto b = static_cast<unsigned char>(p.data[k]);
      m_out += kHex[b >> 4];
      m_out += kHex[b & 15];
      // A line break follows every 64 bytes, that is 128 hex digits per line.
      if (k % 64 == 63) m_out += "\r\n";
    }
    m_out += '}';
    m_needSpace = false;
  }

  // A letter or digit written next would run into this control word, so m_needSpace makes
  // character insert a delimiting space first.
  void word(const char* w) {
    m_out += w;
    m_needSpace = true;
  }

  void number(int n) {
    char buf[16];
    // 16 bytes hold any int, whose longest form is 11 characters.
    auto r = std::to_chars(buf, buf + sizeof buf, n);
    m_out.append(buf, r.ptr);
    m_needSpace = true;
  }

  const RichText& m_doc;
  std::size_t m_from, m_to;
  const CharFormat& m_emptyFormat;
  std::vector<Font> m_fonts;
  std::vector<std::uint32_t> m_colors;
  std::string m_out;
  const CharFormat* m_current = nullptr;
  Alignment m_align = Alignment::Left;
  // Until \pard has been written, m_align is not yet in force.
  bool m_started = false;
  bool m_underline = false;
  bool m_needSpace = false;
  std::string m_link;                             // the open field's target
  const CharFormat* m_beforeField = nullptr;
  bool m_underlineBeforeField = false;
};

}  // namespace

std::string writeRtf(const RichText& doc, std::size_t from, std::size_t to, bool finalMark,
                     const CharFormat& emptyFormat) {
  // Each call builds its own writer, so tables and state never carry over between calls.
  return RtfWriter(doc, from, to, emptyFormat).write(finalMark);
}

}  // namespace ambrelo::html
