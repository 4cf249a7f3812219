#pragma once

namespace ambrelo::gui {

// The active parts of the widget's skin.
enum class WidgetZone { Advert, Cancel, Close, Logo, Rest };

// The zone under client point (x, y) of a widget of width w and height h.
// Zones are fractions of the widget's size with strict bounds, tried in the
// order advert, cancel, close, logo. The arithmetic is exact (integers), so a
// point on a bound is never inside.
WidgetZone zoneAt(int x, int y, int w, int h);

}  // namespace ambrelo::gui
