/*
 * Queues each posted function to run later in this object's thread's event loop.
 */
#include "gui/mail/qt_dispatcher.h"

#include <QMetaObject>

namespace ambrelo::gui {

void QtDispatcher::post(std::function<void()> work)
{
    QMetaObject::invokeMethod(this, std::move(work), Qt::QueuedConnection);
}

}  // namespace ambrelo::gui
