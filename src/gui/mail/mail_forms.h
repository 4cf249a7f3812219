#pragma once

#include <QObject>
#include <QPointer>

#include "core/app/app_state.h"
#include "gui/mail/send_box_services.h"

class QWidget;

namespace ambrelo::gui {

class frmMail;

// Opens the send box for the widget and ends it with the widget: the
// hand-off after a batch (or the menu) shows it, loading it the first time
// and otherwise appending the batch's copies. User-interface thread only.
class MailForms : public QObject {
    Q_OBJECT
public:
    explicit MailForms(SendBoxServices services) : m_services(std::move(services)) {}
    ~MailForms() override;

    // Tick of the widget's hand-off timer.
    void openSendBox(app::AppState& state, QWidget& widget);
    // The widget is closing: a send in progress stops, the window goes.
    void unload();

    frmMail* sendBox() const;
    SendBoxServices& services() { return m_services; }

private:
    SendBoxServices m_services;
    QPointer<frmMail> m_sendBox;
};

}  // namespace ambrelo::gui
