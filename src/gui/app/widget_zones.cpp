/*
 * Maps a client point to a skin zone with exact integer percentage tests; the first test that
 * matches wins.
 */
#include "gui/app/widget_zones.h"

namespace ambrelo::gui {
namespace {

// v > percent % of size, without rounding.
bool above(long long v, long long percent, long long size) { return v * 100 > percent * size; }
bool below(long long v, long long percent, long long size) { return v * 100 < percent * size; }

}  // namespace

WidgetZone zoneAt(int x, int y, int w, int h)
{
    // With h = 200, y = 137 gives 13700 > 13600 and lies in the advert; y = 136 does not.
    if (above(y, 68, h)) {
        return WidgetZone::Advert;
    }
    if (above(x, 64, w) && below(x, 87, w) && above(y, 61, h) && below(y, 65, h)) {
        return WidgetZone::Cancel;
    }
    if (below(y, 13, h) && above(x, 85, w)) {
        return WidgetZone::Close;
    }
    if (below(y, 19, h) && below(x, 26, w)) {
        return WidgetZone::Logo;
    }
    return WidgetZone::Rest;
}

}  // namespace ambrelo::gui
