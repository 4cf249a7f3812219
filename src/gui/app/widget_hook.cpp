#include "gui/app/widget_hook.h"

#include <QMouseEvent>

#include "gui/app/frm_bkg.h"

namespace ambrelo::gui {
namespace {

constexpr const char* kHookName = "WidgetHook";

}  // namespace

WidgetEventFilter::WidgetEventFilter(frmBkg& widget) : QObject(&widget), m_widget(widget)
{
    setObjectName(QString::fromLatin1(kHookName));
}

bool WidgetEventFilter::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != &m_widget) {
        return false;
    }
    const QEvent::Type type = event->type();
    if (type != QEvent::MouseButtonPress && type != QEvent::MouseMove &&
        type != QEvent::MouseButtonRelease) {
        return false;
    }
    const auto* mouse = static_cast<QMouseEvent*>(event);
    // Client position against the place the widget was last moved to, not
    // the one the window system reports: during a drag the two differ until
    // the window manager catches up, and the drag must not overshoot.
    const QPoint client = mouse->globalPosition().toPoint() - m_widget.geometry().topLeft();
    if (type == QEvent::MouseMove) {
        m_widget.WidgetMouseMove(client.x(), client.y());
    } else if (mouse->button() == Qt::LeftButton) {
        if (type == QEvent::MouseButtonPress) {
            m_widget.WidgetMouseDown(client.x(), client.y());
        } else {
            m_widget.WidgetMouseUp(client.x(), client.y());
        }
    }
    return false;
}

void HookWidget(frmBkg& widget)
{
    if (widget.findChild<WidgetEventFilter*>(QString::fromLatin1(kHookName), Qt::FindDirectChildrenOnly)) {
        return;
    }
    widget.installEventFilter(new WidgetEventFilter(widget));
}

void UnhookWidget(frmBkg& widget)
{
    auto* hook = widget.findChild<WidgetEventFilter*>(QString::fromLatin1(kHookName), Qt::FindDirectChildrenOnly);
    if (hook) {
        widget.removeEventFilter(hook);
        delete hook;
    }
}

}  // namespace ambrelo::gui
