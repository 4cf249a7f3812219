#pragma once

#include <QObject>

#include "core/mail/dispatcher.h"

namespace ambrelo::gui {

// Runs the sender's events on the user-interface thread, through the Qt
// event loop. Work posted after this object is gone is dropped, so a closed
// send box never hears from its sender again. `post` may be called from any
// thread.
class QtDispatcher : public QObject, public mail::Dispatcher {
    Q_OBJECT
public:
    explicit QtDispatcher(QObject* parent = nullptr) : QObject(parent) {}
    void post(std::function<void()> work) override;
};

}  // namespace ambrelo::gui
