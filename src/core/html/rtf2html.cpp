#include "core/html/rtf2html.h"

#include <exception>
#include <new>
#include <optional>
#include <set>

#include "core/html/codepage.h"
#include "core/html/foreign_char.h"
#include "core/html/html_markup.h"
#include "core/html/hyperlink.h"

namespace ambrelo::html {
namespace {

constexpr const char* kPictureWarning =
    "Attention, les images dans les textes, ne seront pas converties";
constexpr const char* kForeignChar = "caractère étranger : ";
constexpr const char* kUnsupportedCharset =
    "Attention la langue utilisée dans le texte n'est pas supportée : Charset=";
constexpr std::string_view kMarker = "$\xC2\xA3$";   // "$£$"

struct RunState {
  RunFormat run;
  bool bold = false, italic = false, underline = false;
  int alignment = 0;
  std::string link;   // the hyperlink field's target, empty outside one
  bool superscript = false, subscript = false, strike = false;
};

// An address typed (or loaded) with the attribute's own quote in it must
// not end the attribute and smuggle markup into the mail.
std::string quoteSafe(std::string s, char quote) {
  const std::string_view entity = quote == '"' ? "&quot;" : "&#39;";
  for (std::size_t at = s.find(quote); at != std::string::npos;
       at = s.find(quote, at + entity.size()))
    s.replace(at, 1, entity);
  return s;
}

// The first occurrence of a needle at or after a start that only moves
// forward: one scan of the haystack for the whole walk.
template <class Haystack, class Needle>
class ForwardSearch {
 public:
  explicit ForwardSearch(Needle needle) : m_needle(needle) {}
  std::size_t next(const Haystack& hay, std::size_t start) {
    if (!m_valid || start < m_start || (m_found != Haystack::npos && m_found < start)) {
      m_found = hay.find(m_needle, start);
      m_start = start;
      m_valid = true;
    }
    return m_found;
  }

 private:
  Needle m_needle;
  std::size_t m_start = 0, m_found = 0;
  bool m_valid = false;
};

class Converter {
 public:
  Converter(RichTextBox& editor, bool& warnPictures, bool fontTags, MessageSink& messages)
      : m_box(editor), m_warnPictures(warnPictures), m_fontTags(fontTags), m_messages(messages) {}

  std::string convert() {
    guarded([&] { m_text = m_box.Text(); });
    const std::int64_t n = std::int64_t(m_text.size());
    if (n == 0) return {};
    guarded([&] { begin(); });
    for (std::int64_t p = 0; p <= n;) {
      ++p;
      guarded([&] { select(p); });
      position(p);
    }
    guarded([&] { end(); });
    guarded([&] { replaceMarkerLinks(); });
    return std::move(m_out);
  }

 private:
  // A failing step (an editor that throws, memory running out) is reported
  // and the walk goes on with the next step.
  template <class Step>
  void guarded(Step step) {
    try {
      step();
    } catch (const std::bad_alloc&) {
      report({"Mémoire insuffisante", 7});
    } catch (const std::exception& e) {
      report({e.what(), 5});
    }
  }

  void report(const ConversionFailure& f) {
    m_messages.show({f.description + "\r\n" + std::to_string(f.number), {}, MessageIcon::Error});
  }

  void select(std::int64_t p) {
    m_box.setSelStart(p - 1);
    m_box.setSelLength(1);
    m_selText = m_box.SelText();
    m_selRtf.reset();
  }

  const std::string& selRtf() {
    if (!m_selRtf) m_selRtf = m_box.SelRTF();
    return *m_selRtf;
  }

  static bool contains(std::string_view s, std::string_view what) {
    return s.find(what) != std::string_view::npos;
  }

  RunState readState() {
    RunState s;
    s.run.font = m_box.SelFontName();
    s.run.size = m_box.SelFontSize();
    s.run.color = colorText(m_box.SelColor());
    s.bold = m_box.SelBold();
    s.italic = m_box.SelItalic();
    s.underline = m_box.SelUnderline();
    s.alignment = m_box.SelAlignment();
    s.link = m_box.selLink();
    s.superscript = m_box.selSuperscript();
    s.subscript = m_box.selSubscript();
    s.strike = m_box.selStrikethrough();
    return s;
  }

  void begin() {
    select(1);
    m_state = readState();
    m_word = alignmentWord(m_state.alignment);
    m_out += "<div align=\"" + m_word + "\">";
    m_out += runOpening(m_state.run, m_fontTags);
    if (m_state.bold) m_out += "<b>";
    if (m_state.italic) m_out += "<i>";
    if (m_state.underline) m_out += "<u>";
  }

  void position(std::int64_t& p) {
    RunState at;
    bool atRead = false;
    guarded([&] { pictureCheck(); });
    const std::size_t markup = m_out.size();
    guarded([&] {
      if (m_selText.empty() || m_selText == u"\n") {
        m_out += "<br>";
        ++p;
      }
    });
    guarded([&] {
      at = readState();
      atRead = true;
    });
    guarded([&] { closeAttributes(at); });
    guarded([&] { runChange(at); });
    guarded([&] { openAttributes(at); });
    guarded([&] { closeInnerBefore(markup); });
    guarded([&] {
      if (m_selText.empty()) return;
      if (m_selText != u"\n" && m_selText != u"\r") followInner(at);
      // A field's link already wraps the text: no link inside it.
      if (!(at.link.empty() && underlinedLink(p)) && !foreignChar(p)) ordinary();
    });
    // The walk's steps leave the same position selected as `at` was read
    // from, so its format is the refreshed run state.
    guarded([&] { m_state = atRead ? std::move(at) : readState(); });
  }

  void pictureCheck() {
    if (m_warnPictures && !m_selText.empty() && m_selText[0] == u' ' &&
        contains(selRtf(), "\\pict\\")) {
      m_messages.show({kPictureWarning, "Attention", MessageIcon::Error});
      m_warnPictures = false;
    }
  }

  void closeAttributes(const RunState& at) {
    if (m_state.underline && !at.underline) m_out += "</u>";
    if (m_state.italic && !at.italic) m_out += "</i>";
    if (m_state.bold && !at.bold) m_out += "</b>";
  }

  void runChange(const RunState& at) {
    const RunFormat& r = m_state.run;
    if (at.run.font == r.font && at.run.color == r.color && at.run.size == r.size &&
        at.alignment == m_state.alignment)
      return;
    if (!m_fontTags) {
      closeBoth(m_state.bold, at.bold, "</b>");
      closeBoth(m_state.italic, at.italic, "</i>");
      closeBoth(m_state.underline, at.underline, "</u>");
    }
    m_out += runClosing(m_fontTags);
    if (at.alignment != m_state.alignment) {
      if (const auto w = alignmentWord(at.alignment); !w.empty()) m_word = w;
      m_out += "</div><div align=\"" + m_word + "\">";
    }
    m_out += runOpening(at.run, m_fontTags);
  }

  // Span style: an attribute open on both sides closes before the run ends
  // and opens again inside the new run.
  void closeBoth(bool& inRun, bool atPosition, const char* tag) {
    if (inRun && atPosition) {
      m_out += tag;
      inRun = false;
    }
  }

  void openAttributes(const RunState& at) {
    if (m_state.bold != at.bold && at.bold) m_out += "<b>";
    if (m_state.italic != at.italic && at.italic) m_out += "<i>";
    if (m_state.underline != at.underline && at.underline) m_out += "<u>";
  }

  // Strikethrough, superscript or subscript and a hyperlink field's anchor
  // wrap the characters innermost, in this order: they close before any
  // other markup (see closeInnerBefore) and open again at the next character
  // that has them. Addresses a mail must not carry leave the text as it is.
  void followInner(const RunState& at) {
    if (at.link != m_linkTarget) {
      m_linkTarget = at.link;
      m_linkHref = at.link.empty() ? std::string() : mailLinkAddress(at.link);
    }
    std::string open, close;
    auto wrap = [&](bool on, std::string_view opening, std::string_view closing) {
      if (!on) return;
      open += opening;
      close.insert(0, closing);
    };
    wrap(at.strike, "<s>", "</s>");
    wrap(at.superscript, "<sup>", "</sup>");
    wrap(at.subscript && !at.superscript, "<sub>", "</sub>");
    wrap(!m_linkHref.empty(), "<a href=\"" + m_linkHref + "\" target=\"_blank\">", "</a>");
    if (open == m_innerOpen) return;
    closeInner();
    m_out += open;
    m_innerOpen = std::move(open);
    m_innerClose = std::move(close);
  }

  void closeInner() {
    m_out += m_innerClose;
    m_innerOpen.clear();
    m_innerClose.clear();
  }

  // Markup written since `mark` must not stand inside the inner tags.
  void closeInnerBefore(std::size_t mark) {
    if (m_innerClose.empty() || m_out.size() == mark) return;
    m_out.insert(mark, m_innerClose);
    m_innerOpen.clear();
    m_innerClose.clear();
  }

  // Underlined LABEL<ADDRESS>: a link when every character from the label
  // to the ">" is underlined, wherever other underlines stand.
  bool underlinedLink(std::int64_t& p) {
    if (!contains(selRtf(), "\\ul\\")) return false;
    const std::size_t gIndex = m_greater.next(m_text, std::size_t(p));   // 0-based index of ">"
    if (gIndex == std::u16string::npos) return false;
    const auto g = std::int64_t(gIndex) + 1;
    const std::size_t lt = m_less.next(m_text, std::size_t(p - 1));
    const bool ok = lt != std::u16string::npos && std::int64_t(lt) + 1 < g && allUnderlined(p, g);
    select(p);
    if (!ok) return false;
    const std::size_t from = std::size_t(p - 1);
    m_out += "<a href=\"" + quoteSafe(toUtf8(m_text.substr(lt + 1, gIndex - lt - 1)), '"') +
             "\" target=\"_blank\">" + toUtf8(m_text.substr(from, lt - from)) + "</a>";
    p = g;
    return true;
  }

  // Positions p..g all hold "\ul\" in their RTF. Positions already checked
  // for an earlier candidate of the same stretch are not read again.
  bool allUnderlined(std::int64_t p, std::int64_t g) {
    if (p < m_ulFrom || p > m_ulTo + 1) {
      m_ulFrom = p;
      m_ulTo = p;    // p itself was just read
      m_ulBreak = 0;
    }
    if (m_ulBreak && m_ulBreak <= g) return false;
    for (std::int64_t q = m_ulTo + 1; q <= g; ++q) {
      select(q);
      if (!contains(selRtf(), "\\ul\\")) {
        m_ulBreak = q;
        return false;
      }
      m_ulTo = q;
    }
    return true;
  }

  bool foreignChar(std::int64_t& p) {
    if (m_selText != u"?" || contains(selRtf(), " ?}")) return false;
    // Once per conversion: a box per character made any letter in Greek,
    // Russian or Chinese impossible to send.
    if (!m_foreignShown) {
      m_messages.show({kForeignChar + std::string("\r\n") + selRtf(), {}, MessageIcon::None});
      m_foreignShown = true;
    }
    const ForeignChar fc = decodeForeignChar(selRtf());
    for (const auto& f : fc.failures) report(f);
    if (fc.unsupportedCharset && m_unsupportedShown.insert(fc.charset).second)
      m_messages.show({kUnsupportedCharset + std::to_string(fc.charset), {}, MessageIcon::None});
    m_out += "&#" + std::to_string(std::uint32_t(fc.code)) + ";";
    if (fc.twoPositions) ++p;   // the second half of the same character
    return true;
  }

  void ordinary() {
    if (m_selText == u"<") {
      m_out += "&lt;";
    } else if (m_selText == u"\r" || m_selText == u"\n") {
    } else if (m_selText == u" ") {
      space();
    } else if (m_selText == u"\t") {
      m_out += "&emsp;";   // a tab (or a table's cell) must stay visible
    } else {
      m_out += toUtf8(m_selText);
    }
  }

  void space() {
    if (!m_out.empty() && m_out.back() == ' ') {
      m_out.pop_back();
      m_out += "&nbsp;&nbsp;";
    } else if (m_out.ends_with("&nbsp;") || m_box.SelStart() == 0) {
      m_out += "&nbsp;";
    } else {
      m_out += ' ';
    }
  }

  void end() {
    closeInner();
    if (m_state.bold) m_out += "</b>";
    if (m_state.italic) m_out += "</i>";
    if (m_state.underline) m_out += "</u>";
    m_out += runClosing(m_fontTags);
    m_out += "</div>";
  }

  // $£$ADDRESS$£$LABEL$£$ becomes a link; an incomplete triple stays as it is.
  void replaceMarkerLinks() {
    for (std::size_t from = 0;;) {
      const std::size_t m1 = m_out.find(kMarker, from);
      if (m1 == std::string::npos) return;
      const std::size_t m2 = m_out.find(kMarker, m1 + kMarker.size());
      if (m2 == std::string::npos) return;
      const std::size_t m3 = m_out.find(kMarker, m2 + kMarker.size());
      if (m3 == std::string::npos) return;
      const std::size_t a = m1 + kMarker.size(), b = m2 + kMarker.size();
      const std::string link = "<a href='" + quoteSafe(m_out.substr(a, m2 - a), '\'') +
                               "' target='_blank'>" +
                               m_out.substr(b, m3 - b) + "</a>";
      m_out.replace(m1, m3 + kMarker.size() - m1, link);
      from = m1 + link.size();
    }
  }

  RichTextBox& m_box;
  bool& m_warnPictures;
  const bool m_fontTags;
  MessageSink& m_messages;
  std::u16string m_text;
  std::string m_out;
  RunState m_state;
  std::string m_word;
  std::u16string m_selText;
  std::optional<std::string> m_selRtf;
  std::int64_t m_ulFrom = 0, m_ulTo = -1, m_ulBreak = 0;
  std::string m_linkTarget, m_linkHref;   // the last target read and its address
  std::string m_innerOpen, m_innerClose;  // the inner tags open in the output
  bool m_foreignShown = false;
  std::set<int> m_unsupportedShown;
  ForwardSearch<std::u16string, char16_t> m_greater{u'>'};
  ForwardSearch<std::u16string, char16_t> m_less{u'<'};
};

}  // namespace

std::string Rtf2Html(RichTextBox& editor, bool& warnPictures, bool fontTags,
                     MessageSink& messages) {
  try {
    return Converter(editor, warnPictures, fontTags, messages).convert();
  } catch (...) {
    return {};   // only allocation can fail outside a guarded step
  }
}

}  // namespace ambrelo::html
