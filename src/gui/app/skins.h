#pragma once

#include <QCursor>
#include <QIcon>
#include <QImage>
#include <QString>

namespace ambrelo::gui {

// Where the program's artwork lives: the skins 101..106, the pointer and the
// icon. Every lookup goes through here so that the source of the artwork can
// change in one place.

// Full path of `relative` (for example "skins/101.png") in the first
// resource folder that holds it: $AMBRELO_RESOURCE_DIR, then resources/
// beside the program, one level up, and share/ambrelo one level up. Empty
// when it is found nowhere.
QString resourceFile(const QString& relative);

// Skin `id` (101..106) as premultiplied ARGB32 pixels; a null image when it
// cannot be read (the widget then shows nothing for that skin).
QImage loadSkin(int id);

// The pointer shown over the widget's active zones.
QCursor widgetPointer();

// The program's icon.
QIcon programIcon();

}  // namespace ambrelo::gui
