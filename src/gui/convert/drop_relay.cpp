/*
 * Filters the window it is parented to: every drag entering or moving over it is accepted, and the
 * drop goes to the stored callback instead of the window.
 */
#include "gui/convert/drop_relay.h"

#include <QDropEvent>
#include <QWidget>

namespace ambrelo::gui {

DropRelay::DropRelay(QWidget& from, std::function<void(QDropEvent&)> onDrop)
    : QObject(&from), m_onDrop(std::move(onDrop))
{
    from.setAcceptDrops(true);
    from.installEventFilter(this);
}

bool DropRelay::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove:
        static_cast<QDropEvent*>(event)->acceptProposedAction();
        // Returning true stops the event here, so the window's own handlers never see it.
        return true;
    case QEvent::Drop:
        m_onDrop(*static_cast<QDropEvent*>(event));
        return true;
    default:
        return QObject::eventFilter(watched, event);
    }
}

}  // namespace ambrelo::gui
