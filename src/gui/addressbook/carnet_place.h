#pragma once

#include <QRect>

namespace ambrelo::gui {

// Where the address book goes beside the send box: on its left when there is
// room, else on its right; on a screen too narrow for both side by side, at
// the send box's left edge. Same top and height as the send box. `screen` is
// the available area of the send box's screen, `width` the book's width.
QRect carnetPlace(const QRect& screen, const QRect& sendBox, int width);

}  // namespace ambrelo::gui
