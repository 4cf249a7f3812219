#pragma once
// The message editor as the send box and the HTML converter drive it. The
// core's RichTextDocument implements it over its own document; the GUI
// implements it over its text widget and must give the same answers for the
// same document.
//
// Presentation rules every implementation keeps:
// - Positions count UTF-16 units of Text(); a line end is the pair CR LF and a
//   picture is one unit that reads as a space.
// - A selection of one unit on the CR of a line end reads as a single LF
//   ("\n"); the LF half alone reads as empty.
// - The system code page is Windows-1252: SelText() shows a character outside
//   it as "?", while SelRTF() holds it as \'xx bytes of its font's code page
//   or as \uN?.
// - Writing SelStart() empties the selection, as a rich-edit control does.
// - The Sel... format getters report the first unit of the selection, or for
//   an empty selection the unit before the caret.
//
// Called on the user-interface thread only.

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "core/html/result.h"

namespace ambrelo::html {

enum class FileType { Rtf, Text };

class RichTextBox {
 public:
  virtual ~RichTextBox() = default;

  // Plain text, CR LF at each line end.
  virtual std::u16string Text() const = 0;
  virtual void setText(std::u16string_view text) = 0;

  virtual std::int64_t SelStart() const = 0;
  virtual void setSelStart(std::int64_t start) = 0;
  virtual std::int64_t SelLength() const = 0;
  virtual void setSelLength(std::int64_t length) = 0;

  // Text of the selection; writing it replaces the selection (plain text).
  virtual std::u16string SelText() const = 0;
  virtual void setSelText(std::u16string_view text) = 0;

  // 0x00BBGGRR: red in the lowest byte.
  virtual std::uint32_t SelColor() const = 0;
  virtual bool SelBold() const = 0;
  virtual void setSelBold(bool on) = 0;
  virtual bool SelItalic() const = 0;
  virtual void setSelItalic(bool on) = 0;
  virtual bool SelUnderline() const = 0;
  virtual void setSelUnderline(bool on) = 0;
  virtual std::string SelFontName() const = 0;   // UTF-8
  virtual float SelFontSize() const = 0;         // points
  // 0 left, 1 right, 2 centre; writing it aligns every paragraph the
  // selection touches.
  virtual int SelAlignment() const = 0;
  virtual void setSelAlignment(int alignment) = 0;
  // The target of the hyperlink the selection starts in (UTF-8), empty when
  // it is in none; read like the other format getters.
  virtual std::string selLink() const = 0;
  virtual bool selSuperscript() const = 0;
  virtual bool selSubscript() const = 0;
  virtual bool selStrikethrough() const = 0;

  // A whole RTF document of the selection.
  virtual std::string SelRTF() const = 0;
  // The whole content as RTF; writing it replaces the content.
  virtual std::string TextRTF() const = 0;
  virtual Status setTextRTF(std::string_view rtf) = 0;

  // Loads a message file: RTF when it is RTF, plain text otherwise.
  virtual Status LoadFile(const std::filesystem::path& path) = 0;
  // Saves the content as RTF or as plain text, replacing any file there.
  virtual Status SaveFile(const std::filesystem::path& path, FileType type) const = 0;
};

}  // namespace ambrelo::html
