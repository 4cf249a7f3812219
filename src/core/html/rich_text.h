#pragma once
// The rich-text document: UTF-16 units with a character format each, a
// paragraph alignment each, and the pictures they hold.
//
// Line ends are stored as CR LF, exactly as the plain text shows them, so a
// position in the plain text is an index here. A picture is one unit U+FFFC;
// the k-th such unit holds pictures[k].

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

namespace ambrelo::html {

inline constexpr char16_t kPictureUnit = 0xFFFC;
inline constexpr const char* kDefaultFontName = "Arial";

// Raised or lowered text: exponents, indices.
enum class VerticalPosition : std::uint8_t { Baseline, Superscript, Subscript };

// Paragraph alignment, numbered as the editor's SelAlignment reports it.
enum class Alignment : std::uint8_t { Left = 0, Right = 1, Center = 2 };

struct CharFormat {
  std::string fontName = kDefaultFontName;   // UTF-8
  int charset = 0;                           // RTF font charset
  int halfPoints = 20;                       // size in half points
  std::uint32_t color = 0;                   // 0x00BBGGRR
  bool bold = false;
  bool italic = false;
  bool underline = false;
  std::string link;                          // a hyperlink's target (UTF-8), empty for none
  VerticalPosition position = VerticalPosition::Baseline;
  bool strike = false;

  auto key() const {
    return std::tie(fontName, charset, halfPoints, color, bold, italic, underline, link, position,
                    strike);
  }
  bool operator==(const CharFormat& o) const { return key() == o.key(); }
  bool operator<(const CharFormat& o) const { return key() < o.key(); }
};

// A picture kept as RTF describes it, so that it is written back unchanged.
struct Picture {
  std::string kind;         // blip control word: "pngblip", "jpegblip", "wmetafile"...
  int kindParam = -1;       // its parameter (wmetafile8), -1 for none
  int width = 0, height = 0;             // \picw \pich
  int goalWidth = 0, goalHeight = 0;     // \picwgoal \pichgoal (twips)
  int scaleX = 100, scaleY = 100;        // \picscalex \picscaley (percent)
  std::string data;                      // the picture's bytes
  bool operator==(const Picture&) const = default;
};

class RichText {
 public:
  std::size_t size() const { return m_text.size(); }
  bool empty() const { return m_text.empty(); }
  const std::u16string& units() const { return m_text; }
  const CharFormat& format(std::size_t i) const { return m_formats[m_format[i]]; }
  std::uint32_t formatId(std::size_t i) const { return m_format[i]; }
  Alignment alignment(std::size_t i) const { return Alignment(m_align[i]); }
  const std::vector<Picture>& pictures() const { return m_pictures; }
  // The picture of the unit at i, which must be kPictureUnit.
  const Picture& pictureAt(std::size_t i) const;

  std::uint32_t intern(const CharFormat& f);
  const CharFormat& formatById(std::uint32_t id) const { return m_formats[id]; }

  // Appending, as a reader builds the document.
  void append(std::u16string_view units, std::uint32_t formatId, Alignment a);
  void appendLineEnd(std::uint32_t formatId, Alignment a);
  void appendPicture(Picture p, std::uint32_t formatId, Alignment a);
  void setAlignment(std::size_t from, std::size_t to, Alignment a);
  void eraseTail(std::size_t count);

  // Editing, as the editor's selection writes it. `text` holds no pictures.
  void replace(std::size_t from, std::size_t to, std::u16string_view text,
               std::uint32_t formatId);
  void setFormatRange(std::size_t from, std::size_t to, std::uint32_t formatId);

  std::size_t paragraphStart(std::size_t i) const;
  // One past the paragraph's line end (or the end of the text).
  std::size_t paragraphEnd(std::size_t i) const;
  bool isLineEnd(std::size_t i) const;   // the CR of a CR LF pair

  bool operator==(const RichText& o) const;   // same text, formats, alignments, pictures

 private:
  std::size_t picturesBefore(std::size_t i) const;

  std::u16string m_text;
  std::vector<std::uint32_t> m_format;
  std::vector<std::uint8_t> m_align;
  std::vector<CharFormat> m_formats;
  std::map<CharFormat, std::uint32_t> m_formatIds;
  std::vector<Picture> m_pictures;
};

// Normalises typed or pasted text: any CR, LF or CR LF becomes one CR LF,
// picture marks become spaces.
std::u16string normaliseLineEnds(std::u16string_view text);

}  // namespace ambrelo::html
