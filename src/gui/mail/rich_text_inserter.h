#pragma once

#include <cstddef>

#include "core/html/rich_text.h"

class QTextCursor;

namespace ambrelo::gui {

class PictureStore;

// Inserts units [from, to) of `text` at `cursor` with their formats: each
// CR LF becomes a new paragraph aligned as the text after it, each picture
// a document image kept in `pictures`. `to` must not split a line end.
// Characters a QTextDocument reserves for its own structure (paragraph and
// frame separators) arrive as U+FFFD.
void insertRichText(QTextCursor& cursor, const html::RichText& text, std::size_t from, std::size_t to,
                    PictureStore& pictures);

}  // namespace ambrelo::gui
