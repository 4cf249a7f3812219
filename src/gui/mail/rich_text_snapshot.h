#pragma once

#include "core/html/rich_text.h"
#include "gui/mail/position_map.h"

class QTextDocument;

namespace ambrelo::gui {

class PictureStore;

// What a QTextDocument holds, as the core's rich-text document: the same
// units, formats, alignments and pictures the RTF reader would give for it,
// with the map between the two kinds of positions.
struct RichTextSnapshot {
    html::RichText text;
    PositionMap positions;

    // `fallback` fills what a format leaves unset (text typed into an empty
    // editor has no format properties of its own).
    static RichTextSnapshot of(const QTextDocument& document, const PictureStore& pictures,
                               const html::CharFormat& fallback);
};

}  // namespace ambrelo::gui
