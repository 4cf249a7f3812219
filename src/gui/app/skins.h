#pragma once

#include <QCursor>
#include <QIcon>
#include <QImage>
#include <memory>

#include "core/imaging/bitmap32.h"

namespace ambrelo::gui {

// The program's artwork, built into it: the skins 101..106 (type "CUSTOM"),
// the pointer and the icon.

// A bitmap holding skin `id`, with its own device context kept and the
// picture selected into it, ready to paint. Empty when the skin is missing
// or unreadable (the widget then shows nothing for it).
std::unique_ptr<imaging::cBitmap32> loadSkinBitmap(int id);

// What a skin bitmap paints: the picture selected into its own context.
const QImage& skinImage(const imaging::cBitmap32& bitmap);

// A copy of skin `id`'s picture (null when missing).
QImage loadSkin(int id);

// The pointer shown over the widget's active zones.
QCursor widgetPointer();

// The program's icon.
QIcon programIcon();

}  // namespace ambrelo::gui
