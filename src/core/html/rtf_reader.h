#pragma once
// Reads the RTF that users load: rich-edit and word-processor output. Keeps
// fonts, sizes, colours, bold, italic, underline, strikethrough, superscript
// and subscript, paragraph alignment, hyperlinks and pictures, giving East
// Asian and complex-script characters their associated properties; flattens
// tables and lists to paragraphs; leaves hidden text out; skips what it does
// not know. Malformed input (unbalanced braces, junk around the document,
// truncation, huge numbers) loads as far as it makes sense.

#include <string_view>

#include "core/html/result.h"
#include "core/html/rich_text.h"

namespace ambrelo::html {

inline constexpr std::size_t kMaxRtfBytes = std::size_t(256) << 20;

// Fails only when the data holds no "{\rtf" header or is beyond kMaxRtfBytes.
Result<RichText> readRtf(std::string_view rtf);

}  // namespace ambrelo::html
