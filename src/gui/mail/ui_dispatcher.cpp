/*
 * Posts work as a queued call on m_context, so Qt's event loop runs it on that object's thread.
 */
#include "gui/mail/ui_dispatcher.h"

#include <QMetaObject>

namespace ambrelo::gui {

void UiDispatcher::post(std::function<void()> work)
{
    QMetaObject::invokeMethod(&m_context, std::move(work), Qt::QueuedConnection);
}

}  // namespace ambrelo::gui
