#pragma once

class QWidget;

namespace ambrelo::gui {

// The send box's dark look: the Fusion style with a dark palette, given to
// one window and the dialogs it opens, never to the whole application (the
// widget and its own dialogs keep theirs). Child widgets created later
// inherit it from the window.
void applyDarkStyle(QWidget& window);

}  // namespace ambrelo::gui
