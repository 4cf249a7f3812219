#pragma once

#include <QObject>

#include "core/mail/dispatcher.h"

namespace ambrelo::gui {

// Runs posted work on the user-interface thread, through the Qt event loop.
// Create it on that thread; `post` may be called from any thread while it
// lives. Work still queued when it is destroyed is dropped.
class UiDispatcher : public mail::Dispatcher {
public:
    void post(std::function<void()> work) override;

private:
    QObject m_context;
};

}  // namespace ambrelo::gui
