/*
 * Pure geometry for the address book's rectangle beside the send box. frmCarnet::placeBeside
 * applies the result.
 */
#include "gui/addressbook/carnet_place.h"

namespace ambrelo::gui {

QRect carnetPlace(const QRect& screen, const QRect& sendBox, int width)
{
    int left = sendBox.left();
    if (screen.width() - width >= sendBox.width()) {
        const bool roomOnTheLeft = sendBox.left() - screen.left() >= width;
        // For a box at x=100 and a book 300 wide, there are only 100 pixels on the left, so the
        // book goes at 100 plus the box's width.
        left = roomOnTheLeft ? sendBox.left() - width : sendBox.left() + sendBox.width();
    }
    return QRect(left, sendBox.top(), width, sendBox.height());
}

}  // namespace ambrelo::gui
