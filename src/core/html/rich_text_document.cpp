/*
 * Implements the editor interface over a RichText held with a selection (start and length) and an
 * optional typing format that applies only while the selection is empty. Each edit goes through
 * the RichText's replace, setFormatRange or setAlignment and then drops m_rtfCache. replaceContent
 * also clears m_charRtf, because format ids in a new document stand for other formats. Files are
 * read whole up to kMaxRtfBytes and saved by writing a side file that is then renamed over the
 * target.
 */
#include "core/html/rich_text_document.h"

#include <algorithm>
#include <fstream>
#include <system_error>

#include "core/html/codepage.h"
#include "core/html/rtf_reader.h"
#include "core/html/rtf_writer.h"

namespace ambrelo::html {
namespace {

// A message file is RTF when it starts (after blanks) with the RTF header.
bool looksLikeRtf(std::string_view data) {
  // Empty or all-blank data gives npos and counts as not RTF.
  const std::size_t start = data.find_first_not_of(" \t\r\n");
  return start != std::string_view::npos && data.substr(start, 5) == "{\\rtf";
}

bool isHighSurrogate(char16_t u) { return u >= 0xD800 && u < 0xDC00; }

Result<std::string> readFile(const std::filesystem::path& path) {
  std::error_code ec;
  const auto size = std::filesystem::file_size(path, ec);
  if (ec) return Error{ErrorCode::Io, "Impossible de lire le fichier : " + path.string()};
  // The size is checked before the buffer is allocated, so an oversized file is never read into
  // memory.
  if (size > kMaxRtfBytes)
    return Error{ErrorCode::TooLarge, "Le fichier est trop volumineux : " + path.string()};
  std::ifstream in(path, std::ios::binary);
  std::string data(std::size_t(size), '\0');
  in.read(data.data(), std::streamsize(data.size()));
  // Keeps only the bytes actually read, so a file that shrank after file_size was taken gives a
  // shorter string rather than trailing zeros.
  data.resize(std::size_t(std::max<std::streamsize>(in.gcount(), 0)));
  if (!in.is_open() || in.bad()) return Error{ErrorCode::Io, "Impossible de lire le fichier : " + path.string()};
  return data;
}

// Writes beside the target and renames, so that a failed save never leaves
// a half-written message in place of the old one.
Status writeFile(const std::filesystem::path& path, std::string_view data) {
  const std::filesystem::path tmp = path.string() + ".part";
  {
    std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
    out.write(data.data(), std::streamsize(data.size()));
    // Closing before the check lets a failed final flush show in the stream state.
    out.close();
    if (!out) {
      std::error_code ec;
      std::filesystem::remove(tmp, ec);
      return Error{ErrorCode::Io, "Impossible d'écrire le fichier : " + path.string()};
    }
  }
  std::error_code ec;
  // std::filesystem::rename replaces an existing file at the target, so the old message stays
  // until the new one is complete.
  std::filesystem::rename(tmp, path, ec);
  if (ec) {
    std::filesystem::remove(tmp, ec);
    return Error{ErrorCode::Io, "Impossible d'écrire le fichier : " + path.string()};
  }
  return Done{};
}

}  // namespace

std::u16string RichTextDocument::Text() const {
  std::u16string text = m_doc.units();
  // Each picture unit maps to one space, so positions in Text() still match document indices.
  std::replace(text.begin(), text.end(), kPictureUnit, u' ');
  return text;
}

void RichTextDocument::setText(std::u16string_view text) {
  RichText doc;
  // Empty text gives an empty document without interning a format; any LF, CR or CR LF becomes CR
  // LF first.
  if (!text.empty()) doc.append(normaliseLineEnds(text), doc.intern(m_defaultFormat), Alignment::Left);
  replaceContent(std::move(doc));
}

void RichTextDocument::setSelStart(std::int64_t start) {
  // For example, on a 10-unit document a start of -5 becomes 0 and a start of 100 becomes 10.
  m_selStart = std::size_t(std::clamp<std::int64_t>(start, 0, std::int64_t(m_doc.size())));
  m_selLength = 0;
  m_typingFormat.reset();
}

void RichTextDocument::setSelLength(std::int64_t length) {
  // Room is taken from the already clamped start, so start plus length never passes the end.
  const auto room = std::int64_t(m_doc.size() - m_selStart);
  m_selLength = std::size_t(std::clamp<std::int64_t>(length, 0, room));
  m_typingFormat.reset();
}

std::u16string RichTextDocument::SelText() const {
  const auto& u = m_doc.units();
  std::u16string out;
  out.reserve(m_selLength);
  for (std::size_t i = m_selStart; i < selEnd(); ++i) {
    const char16_t c = u[i];
    // The CR of a line end reads as "\r\n" when its LF is also selected, skipping that LF;
    // otherwise it reads as "\n", so a one-unit selection on the CR gives "\n".
    if (c == u'\r' && m_doc.isLineEnd(i)) {
      out += i + 1 < selEnd() ? u"\r\n" : u"\n";
      i += i + 1 < selEnd() ? 1 : 0;
    } else if (c == u'\n' && i > 0 && u[i - 1] == u'\r') {
      // The LF half of a line end whose CR lies outside the selection.
    } else if (c == kPictureUnit) {
      out += u' ';
    } else {
      // Characters outside Windows-1252 read as "?", which the HTML converter looks for.
      out += inSystemCodePage(c) ? c : u'?';
    }
  }
  return out;
}

void RichTextDocument::setSelText(std::u16string_view text) {
  const CharFormat f = m_typingFormat ? *m_typingFormat : selFormat();
  const std::u16string clean = normaliseLineEnds(text);
  m_doc.replace(m_selStart, selEnd(), clean, m_doc.intern(f));
  // The caret moves past the normalised text, whose length can exceed the input's: one LF becomes
  // CR LF.
  m_selStart += clean.size();
  m_selLength = 0;
  m_typingFormat.reset();
  m_rtfCache.reset();
}

const CharFormat& RichTextDocument::selFormat() const {
  if (m_typingFormat) return *m_typingFormat;
  if (m_doc.empty()) return m_defaultFormat;
  // With an empty selection the unit before the caret is read: a caret at 5 reads unit 4, a caret
  // at 0 reads unit 0.
  std::size_t at = m_selLength > 0 ? m_selStart : (m_selStart > 0 ? m_selStart - 1 : 0);
  return m_doc.format(std::min(at, m_doc.size() - 1));
}

template <class Change>
void RichTextDocument::changeSelFormat(Change change) {
  // An empty selection leaves the document unchanged and keeps the change as the typing format for
  // the next setSelText.
  if (m_selLength == 0) {
    CharFormat f = selFormat();
    change(f);
    m_typingFormat = f;
    return;
  }
  // Runs of one format keep one new format each.
  for (std::size_t i = m_selStart; i < selEnd();) {
    std::size_t j = i;
    while (j < selEnd() && m_doc.formatId(j) == m_doc.formatId(i)) ++j;
    CharFormat f = m_doc.format(i);
    change(f);
    m_doc.setFormatRange(i, j, m_doc.intern(f));
    i = j;
  }
  m_rtfCache.reset();
}

void RichTextDocument::setSelBold(bool on) { changeSelFormat([on](CharFormat& f) { f.bold = on; }); }
void RichTextDocument::setSelItalic(bool on) { changeSelFormat([on](CharFormat& f) { f.italic = on; }); }
void RichTextDocument::setSelUnderline(bool on) {
  changeSelFormat([on](CharFormat& f) { f.underline = on; });
}

int RichTextDocument::SelAlignment() const {
  if (m_doc.empty()) return int(Alignment::Left);
  return int(m_doc.alignment(std::min(m_selStart, m_doc.size() - 1)));
}

void RichTextDocument::setSelAlignment(int alignment) {
  if (alignment < 0 || alignment > 2 || m_doc.empty()) return;
  // The range runs from the first touched paragraph's start to one past the last touched
  // paragraph's line end; an empty selection touches only the caret's paragraph.
  const std::size_t last = std::min(selEnd() > m_selStart ? selEnd() - 1 : m_selStart, m_doc.size() - 1);
  const std::size_t from = m_doc.paragraphStart(std::min(m_selStart, m_doc.size() - 1));
  m_doc.setAlignment(from, m_doc.paragraphEnd(last), Alignment(alignment));
  m_rtfCache.reset();
}

std::string RichTextDocument::SelRTF() const {
  // One-unit selections are cached by format id (from bit 24), alignment (bits 16 to 23) and the
  // unit (low 16 bits); pictures, line ends and surrogate halves go through the full writer.
  if (m_selLength == 1 && !m_typingFormat) {
    const char16_t c = m_doc.units()[m_selStart];
    const bool plain = c != kPictureUnit && c != u'\r' && c != u'\n' && (c < 0xD800 || c >= 0xE000);
    if (plain) {
      const std::uint64_t key = (std::uint64_t(m_doc.formatId(m_selStart)) << 24) |
                                (std::uint64_t(m_doc.alignment(m_selStart)) << 16) | c;
      auto [it, added] = m_charRtf.try_emplace(key);
      if (added) it->second = writeRtf(m_doc, m_selStart, m_selStart + 1, false, selFormat());
      return it->second;
    }
  }
  std::size_t end = selEnd();
  // Never cut a character in two.
  if (end > m_selStart && end < m_doc.size() && isHighSurrogate(m_doc.units()[end - 1])) ++end;
  return writeRtf(m_doc, m_selStart, end, false, selFormat());
}

std::string RichTextDocument::TextRTF() const {
  if (!m_rtfCache) m_rtfCache = writeRtf(m_doc, 0, m_doc.size(), true, m_defaultFormat);
  return *m_rtfCache;
}

Status RichTextDocument::setTextRTF(std::string_view rtf) {
  auto doc = readRtf(rtf);
  if (!doc) return doc.error();
  replaceContent(std::move(doc.value()));
  return Done{};
}

void RichTextDocument::replaceContent(RichText doc) {
  m_doc = std::move(doc);
  // Cached character RTF is keyed by format id, whose meaning changes with the new document.
  m_charRtf.clear();
  m_selStart = m_selLength = 0;
  m_typingFormat.reset();
  m_rtfCache.reset();
}

Status RichTextDocument::LoadFile(const std::filesystem::path& path) {
  auto data = readFile(path);
  if (!data) return data.error();
  const std::string& bytes = data.value();
  if (looksLikeRtf(bytes)) {
    auto doc = readRtf(bytes);
    if (!doc) return doc.error();
    replaceContent(std::move(doc.value()));
    return Done{};
  }
  // Not RTF: plain text, UTF-8 when it is valid UTF-8, else Windows-1252.
  std::string_view text = bytes;
  // A UTF-8 byte-order mark is dropped before the encoding test.
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  setText(isValidUtf8(text) ? fromUtf8(text) : decodeCodePage(kSystemCodePage, text));
  return Done{};
}

Status RichTextDocument::SaveFile(const std::filesystem::path& path, FileType type) const {
  if (type == FileType::Rtf) return writeFile(path, TextRTF());
  return writeFile(path, toUtf8(Text()));
}

}  // namespace ambrelo::html
