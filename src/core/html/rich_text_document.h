#pragma once
// The core's editor: a RichTextBox over a RichText document, with a
// selection, RTF through the project's reader and writer, and message files.

#include "core/html/rich_text.h"
#include "core/html/rich_text_box.h"

#include <optional>
#include <unordered_map>

namespace ambrelo::html {

class RichTextDocument : public RichTextBox {
 public:
  RichTextDocument() = default;
  explicit RichTextDocument(RichText doc) : m_doc(std::move(doc)) {}

  const RichText& document() const { return m_doc; }
  // The format of text typed into an empty document.
  void setDefaultFormat(const CharFormat& f) { m_defaultFormat = f; }

  std::u16string Text() const override;
  void setText(std::u16string_view text) override;
  std::int64_t SelStart() const override { return std::int64_t(m_selStart); }
  void setSelStart(std::int64_t start) override;
  std::int64_t SelLength() const override { return std::int64_t(m_selLength); }
  void setSelLength(std::int64_t length) override;
  std::u16string SelText() const override;
  void setSelText(std::u16string_view text) override;
  std::uint32_t SelColor() const override { return selFormat().color; }
  bool SelBold() const override { return selFormat().bold; }
  void setSelBold(bool on) override;
  bool SelItalic() const override { return selFormat().italic; }
  void setSelItalic(bool on) override;
  bool SelUnderline() const override { return selFormat().underline; }
  void setSelUnderline(bool on) override;
  std::string SelFontName() const override { return selFormat().fontName; }
  float SelFontSize() const override { return float(selFormat().halfPoints) / 2.0f; }
  int SelAlignment() const override;
  void setSelAlignment(int alignment) override;
  std::string selLink() const override { return selFormat().link; }
  bool selSuperscript() const override { return selFormat().position == VerticalPosition::Superscript; }
  bool selSubscript() const override { return selFormat().position == VerticalPosition::Subscript; }
  bool selStrikethrough() const override { return selFormat().strike; }
  std::string SelRTF() const override;
  std::string TextRTF() const override;
  Status setTextRTF(std::string_view rtf) override;
  Status LoadFile(const std::filesystem::path& path) override;
  Status SaveFile(const std::filesystem::path& path, FileType type) const override;

 private:
  const CharFormat& selFormat() const;
  std::size_t selEnd() const { return m_selStart + m_selLength; }
  template <class Change>
  void changeSelFormat(Change change);
  void replaceContent(RichText doc);

  RichText m_doc;
  CharFormat m_defaultFormat;
  std::optional<CharFormat> m_typingFormat;   // set on an empty selection
  std::size_t m_selStart = 0;
  std::size_t m_selLength = 0;
  mutable std::optional<std::string> m_rtfCache;   // TextRTF until the next change
  // RTF of one character by format, alignment and character: the converter
  // asks for it at every position. Format ids never change meaning within a
  // document, so entries stay valid until the content is replaced.
  mutable std::unordered_map<std::uint64_t, std::string> m_charRtf;
};

}  // namespace ambrelo::html
