#pragma once

class QWidget;

namespace ambrelo::gui {

// The send box's dark look: the Fusion style with a dark palette, given to
// one window and the dialogs it opens, never to the whole application (the
// widget and its own dialogs keep theirs). Call it once the window's
// children exist: the palette reaches later children, the style does not.
void applyDarkStyle(QWidget& window);

}  // namespace ambrelo::gui
