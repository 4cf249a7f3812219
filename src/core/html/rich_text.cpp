/*
 * Keeps rich text as parallel arrays: m_text holds UTF-16 units, m_format and m_align hold one
 * format id and one alignment per unit, and m_pictures holds one picture per kPictureUnit, in text
 * order. Each edit that changes the text resizes all of them together, so the n-th picture unit
 * maps to m_pictures[n]. Formats are interned once and referred to by id. A paragraph ends just
 * after "\n", and an edit that joins paragraphs gives the result the first one's alignment.
 */
#include "core/html/rich_text.h"

#include <algorithm>

namespace ambrelo::html {

const Picture& RichText::pictureAt(std::size_t i) const {
  // Unit i must be a picture unit; its picture's index is the number of picture units before it,
  // found by scanning the text up to i.
  return m_pictures[picturesBefore(i)];
}

std::size_t RichText::picturesBefore(std::size_t i) const {
  if (m_pictures.empty()) return 0;
  // With no pictures the scan is skipped.
  return std::size_t(std::count(m_text.begin(), m_text.begin() + std::ptrdiff_t(i), kPictureUnit));
}

std::uint32_t RichText::intern(const CharFormat& f) {
  // Equal formats share one id, so m_formats grows only when a format is new.
  if (auto it = m_formatIds.find(f); it != m_formatIds.end()) return it->second;
  const auto id = std::uint32_t(m_formats.size());
  m_formats.push_back(f);
  m_formatIds.emplace(f, id);
  return id;
}

void RichText::append(std::u16string_view units, std::uint32_t formatId, Alignment a) {
  m_text.append(units);
  m_format.insert(m_format.end(), units.size(), formatId);
  m_align.insert(m_align.end(), units.size(), std::uint8_t(a));
}

void RichText::appendLineEnd(std::uint32_t formatId, Alignment a) { append(u"\r\n", formatId, a); }

void RichText::appendPicture(Picture p, std::uint32_t formatId, Alignment a) {
  m_pictures.push_back(std::move(p));
  // The picture is stored before its unit is appended, keeping the n-th picture unit paired with
  // the n-th picture.
  append(std::u16string_view(&kPictureUnit, 1), formatId, a);
}

void RichText::setAlignment(std::size_t from, std::size_t to, Alignment a) {
  std::fill(m_align.begin() + std::ptrdiff_t(from), m_align.begin() + std::ptrdiff_t(to),
            std::uint8_t(a));
}

void RichText::eraseTail(std::size_t count) {
  count = std::min(count, m_text.size());
  const std::size_t from = m_text.size() - count;
  // Only pictures counted before `from` survive; those whose units lie in the erased tail are
  // dropped.
  m_pictures.resize(picturesBefore(from));
  m_text.resize(from);
  m_format.resize(from);
  m_align.resize(from);
}

void RichText::replace(std::size_t from, std::size_t to, std::u16string_view text,
                       std::uint32_t formatId) {
  // The inserted text takes the alignment at `from`, or that of the last unit when `from` is at
  // the end; an empty text gives Left.
  const auto align = m_text.empty() ? Alignment::Left
                                    : alignment(std::min(from, m_text.size() - 1));
  const std::size_t pictureIndex = picturesBefore(from);
  // Pictures in [from, to) are counted and removed before the text changes, since the count needs
  // the old text.
  const auto removedPictures = std::count(m_text.begin() + std::ptrdiff_t(from),
                                          m_text.begin() + std::ptrdiff_t(to), kPictureUnit);
  m_pictures.erase(m_pictures.begin() + std::ptrdiff_t(pictureIndex),
                   m_pictures.begin() + std::ptrdiff_t(pictureIndex) + removedPictures);
  const auto f = std::ptrdiff_t(from), t = std::ptrdiff_t(to);
  m_text.replace(from, to - from, text);
  m_format.erase(m_format.begin() + f, m_format.begin() + t);
  m_format.insert(m_format.begin() + f, text.size(), formatId);
  m_align.erase(m_align.begin() + f, m_align.begin() + t);
  m_align.insert(m_align.begin() + f, text.size(), std::uint8_t(align));
  // A removed line end merges two paragraphs: the merged one keeps the
  // alignment of the first.
  if (!m_text.empty()) {
    const std::size_t at = std::min(from, m_text.size() - 1);
    // Spans from the paragraph holding `from` to the end of the one holding the inserted text's
    // end; replacing a lone "\r\n" with nothing joins two paragraphs, and the joined one takes the
    // first's alignment.
    const std::size_t end = paragraphEnd(std::min(from + text.size(), m_text.size() - 1));
    setAlignment(paragraphStart(at), end, alignment(paragraphStart(at)));
  }
}

void RichText::setFormatRange(std::size_t from, std::size_t to, std::uint32_t formatId) {
  std::fill(m_format.begin() + std::ptrdiff_t(from), m_format.begin() + std::ptrdiff_t(to),
            formatId);
}

bool RichText::isLineEnd(std::size_t i) const {
  return i + 1 < m_text.size() && m_text[i] == u'\r' && m_text[i + 1] == u'\n';
}

std::size_t RichText::paragraphStart(std::size_t i) const {
  while (i > 0 && m_text[i - 1] != u'\n') --i;
  return i;
}

std::size_t RichText::paragraphEnd(std::size_t i) const {
  const std::size_t lf = m_text.find(u'\n', i);
  // The end lies one past the "\n", so [paragraphStart, paragraphEnd) includes the line end.
  return lf == std::u16string::npos ? m_text.size() : lf + 1;
}

bool RichText::operator==(const RichText& o) const {
  if (m_text != o.m_text || m_align != o.m_align || m_pictures != o.m_pictures) return false;
  for (std::size_t i = 0; i < m_text.size(); ++i)
    if (!(format(i) == o.format(i))) return false;
  return true;
}

std::u16string normaliseLineEnds(std::u16string_view text) {
  std::u16string out;
  out.reserve(text.size() + 8);
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char16_t c = text[i];
    if (c == u'\r' || c == u'\n') {
      if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') ++i;
      out += u"\r\n";
    } else {
      // A lone "\r" or "\n" also becomes "\r\n", and picture units become spaces.
      out += c == kPictureUnit ? u' ' : c;
    }
  }
  return out;
}

}  // namespace ambrelo::html
