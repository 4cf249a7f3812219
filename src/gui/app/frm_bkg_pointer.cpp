// The widget under the pointer: the zones, their pointer shapes and hover
// skins, the drag that moves both windows, and what a release does.
#include "gui/app/frm_bkg.h"
#include "gui/app/skins.h"
#include "gui/app/widget_zones.h"

namespace ambrelo::gui {

void frmBkg::setPointer(bool custom)
{
    // The custom pointer is built once, on first use, and shared by later calls; outside the
    // active zones the four-way arrow shows that the window can be dragged.
    static const QCursor pointer = widgetPointer();
    setCursor(custom ? pointer : QCursor(Qt::SizeAllCursor));
}

void frmBkg::WidgetMouseDown(int x, int y)
{
    IsDragging = true;
    DragOriginX = x;
    DragOriginY = y;
}

void frmBkg::WidgetMouseMove(int x, int y)
{
    if (IsDragging) {
        // The window follows the pointer, so client coordinates stay near the press point. For
        // example, pressed at (50, 60) and moved to (53, 58), both windows shift by (3, -2), which
        // puts the press point back under the pointer.
        const QPoint by(static_cast<int>(x - DragOriginX), static_cast<int>(y - DragOriginY));
        if (!by.isNull()) {
            moveBoth(pos() + by);
        }
        return;
    }
    switch (zoneAt(x, y, m_state.WidgetWidth, m_state.WidgetHeight)) {
    case WidgetZone::Advert:
        HoverCancel = HoverClose = false;
        setPointer(true);
        break;
    case WidgetZone::Cancel:
        HoverCancel = true;
        HoverClose = false;
        setPointer(true);
        break;
    case WidgetZone::Close:
        HoverCancel = false;
        HoverClose = true;
        setPointer(true);
        break;
    case WidgetZone::Logo:
        HoverCancel = HoverClose = false;
        setPointer(true);
        return;  // the drawing stays as it is
    case WidgetZone::Rest:
        HoverCancel = HoverClose = false;
        setPointer(false);
        break;
    }
    // The skin is redrawn after each zone change so that the hover image follows the pointer.
    drawPair();
}

void frmBkg::WidgetMouseUp(int x, int y)
{
    IsDragging = false;
    // The zone is read at the release point, after the drag flag has been cleared.
    switch (zoneAt(x, y, m_state.WidgetWidth, m_state.WidgetHeight)) {
    case WidgetZone::Advert:
        openWebSite();
        break;
    case WidgetZone::Cancel:
        // This only raises IsCancelled in the shared state; nothing is stopped here.
        m_state.IsCancelled = true;
        break;
    case WidgetZone::Close:
        close();
        break;
    case WidgetZone::Logo:
        AfficherMenu();
        break;
    case WidgetZone::Rest:
        break;
    }
}

}  // namespace ambrelo::gui
