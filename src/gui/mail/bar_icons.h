#pragma once

#include <QIcon>

namespace ambrelo::gui {

// The icon of a send box command, drawn at run time in the dark look's
// light ink; a null icon for the commands shown by their caption alone.
QIcon barIcon(int command);

}  // namespace ambrelo::gui
