#pragma once
// The rich-text document's formats as a QTextDocument holds them, and back.

#include <QTextCharFormat>

#include "core/html/rich_text.h"

namespace ambrelo::gui {

// The RTF font charset, which Qt has no notion of but the RTF written back
// and the HTML of foreign characters depend on.
inline constexpr int kCharsetProperty = QTextFormat::UserProperty + 1;

QTextCharFormat toQtFormat(const html::CharFormat& format);

// Properties the Qt format leaves unset keep their value from `fallback`:
// text typed into an empty editor carries no properties at all.
html::CharFormat fromQtFormat(const QTextCharFormat& format, const html::CharFormat& fallback);

Qt::Alignment toQtAlignment(html::Alignment alignment);
// Justified and other alignments read as left, the only other kind a mail
// body knows.
html::Alignment fromQtAlignment(Qt::Alignment alignment);

}  // namespace ambrelo::gui
