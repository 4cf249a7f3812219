#pragma once
// Rtf2Html: the editor's rich text as the HTML fragment of a mail body.
//
// Walks the editor one position at a time through its selection and writes
// markup where the formatting changes: a division per alignment, a run (span
// or font tag) per font, size and colour, <b> <i> <u>, <s> <sup> <sub>, <br>
// per line end, &nbsp; for runs of spaces, &emsp; for a tab, &lt; for "<",
// &#N; for characters outside the system code page (the first one reported
// through `messages`), links written as underlined LABEL<ADDRESS> or as
// $£$ADDRESS$£$LABEL$£$, and hyperlinks to http, https and mailto addresses.
// Pictures cannot be converted: while `warnPictures` is true the first one
// is reported through `messages` and the flag cleared.
//
// The selection is left where the walk ended. Called on the user-interface
// thread; message boxes pause the walk.

#include <string>

#include "core/html/message_sink.h"
#include "core/html/rich_text_box.h"

namespace ambrelo::html {

// Returns UTF-8 HTML without document, head or body; empty for an empty text.
// `fontTags` selects <font> markup instead of <span style>.
std::string Rtf2Html(RichTextBox& editor, bool& warnPictures, bool fontTags,
                     MessageSink& messages);

}  // namespace ambrelo::html
