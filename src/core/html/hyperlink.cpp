#include "core/html/hyperlink.h"

#include "core/html/codepage.h"
#include "core/html/html_markup.h"

namespace ambrelo::html {
namespace {

char16_t lower(char16_t c) { return c >= u'A' && c <= u'Z' ? char16_t(c - u'A' + u'a') : c; }

bool startsWithNoCase(std::u16string_view s, std::u16string_view prefix) {
  if (s.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i)
    if (lower(s[i]) != prefix[i]) return false;
  return true;
}

bool isBlank(char16_t c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n'; }

// Field instructions are words separated by blanks; a quoted argument keeps
// its blanks, and a backslash inside quotes takes the next character as it
// is. Switches (\l, \o...) stay as words of their own.
class Arguments {
 public:
  explicit Arguments(std::u16string_view text) : m_text(text) {}

  bool next(std::u16string& word, bool& quoted) {
    while (m_at < m_text.size() && isBlank(m_text[m_at])) ++m_at;
    if (m_at >= m_text.size()) return false;
    word.clear();
    quoted = m_text[m_at] == u'"';
    if (quoted) {
      for (++m_at; m_at < m_text.size() && m_text[m_at] != u'"'; ++m_at) {
        if (m_text[m_at] == u'\\' && m_at + 1 < m_text.size()) ++m_at;
        word += m_text[m_at];
      }
      ++m_at;   // the closing quote
      return true;
    }
    for (; m_at < m_text.size() && !isBlank(m_text[m_at]); ++m_at) {
      // An unquoted path writes its backslashes doubled.
      if (m_text[m_at] == u'\\' && m_at + 1 < m_text.size() && m_text[m_at + 1] == u'\\') ++m_at;
      word += m_text[m_at];
    }
    return true;
  }

 private:
  std::u16string_view m_text;
  std::size_t m_at = 0;
};

bool isSwitch(const std::u16string& word, bool quoted) {
  return !quoted && word.size() == 2 && word[0] == u'\\';
}

}  // namespace

std::string hyperlinkTarget(std::u16string_view instruction) {
  Arguments args(instruction);
  std::u16string word, address, place;
  bool quoted = false;
  if (!args.next(word, quoted) || quoted || !startsWithNoCase(word, u"hyperlink") ||
      word.size() != 9)
    return {};
  while (args.next(word, quoted)) {
    if (isSwitch(word, quoted)) {
      const char16_t name = lower(word[1]);
      std::u16string value;
      // \l names a place in the document; \o, \t take a tip and a frame.
      if ((name == u'l' || name == u'o' || name == u't') && args.next(value, quoted) &&
          name == u'l')
        place = value;
    } else if (address.empty()) {
      address = word;
    }
  }
  if (address.empty()) return {};
  if (!place.empty()) address += u'#' + place;
  return toUtf8(address);
}

std::u16string hyperlinkInstruction(std::string_view target) {
  std::u16string out = u"HYPERLINK \"";
  for (char16_t c : fromUtf8(target)) {
    if (c == u'"' || c == u'\\') out += u'\\';
    out += c;
  }
  out += u'"';
  return out;
}

std::string mailLinkAddress(std::string_view target) {
  const std::u16string t = fromUtf8(target);
  if (!startsWithNoCase(t, u"http://") && !startsWithNoCase(t, u"https://") &&
      !startsWithNoCase(t, u"mailto:"))
    return {};
  for (char c : target)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return {};
  return attributeText(target);
}

}  // namespace ambrelo::html
