#pragma once
// Writes rich text as a classic rich-edit control does: \ansicpg1252 header,
// font and colour tables, \pard with alignment, \cf \b \i \ul \f \fs before
// each run, \ulnone where underline ends, \'xx for bytes of the font's code
// page, \uN? for the rest, {\pict ...} for pictures and \par at line ends.

#include <cstddef>
#include <string>

#include "core/html/rich_text.h"

namespace ambrelo::html {

// Units [from, to) of `doc` as a whole RTF document. `finalMark` appends the
// paragraph mark that ends every document (for the whole content); without
// it the last character is followed directly by the closing brace. An empty
// range is written in `emptyFormat`.
std::string writeRtf(const RichText& doc, std::size_t from, std::size_t to, bool finalMark,
                     const CharFormat& emptyFormat = {});

inline std::string writeRtf(const RichText& doc) { return writeRtf(doc, 0, doc.size(), true); }

}  // namespace ambrelo::html
