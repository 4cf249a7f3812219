#pragma once

#include <QImage>
#include <QRegion>

namespace ambrelo::gui {

// The pixels of `image` that are not fully transparent, as a region: the
// window's shape, outside which the pointer reaches what lies below.
QRegion opaqueRegion(const QImage& image);

}  // namespace ambrelo::gui
