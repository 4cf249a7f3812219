#pragma once

#include <QImage>

namespace skins {

enum class Hover { None, Cancel, Close };

// One 500 x 700 skin: `advert` picks the advert panel's variant (0 or 1).
QImage paintSkin(int advert, Hover hover);

// The widget's pointer over its active zones (32 x 32, hot spot at 2,2).
QImage paintPointer();

// The program icon, `size` pixels square.
QImage paintIcon(int size);

}  // namespace skins
