/*
 * The send box is held in a QPointer, which turns null once the box deletes itself after unloaded.
 * Opening appends to an open box or creates and loads one; unload closes and deletes it.
 */
#include "gui/mail/mail_forms.h"

#include "gui/mail/frm_mail.h"

namespace ambrelo::gui {

MailForms::~MailForms() { unload(); }

frmMail* MailForms::sendBox() const { return m_sendBox; }

void MailForms::openSendBox(app::AppState& state, QWidget& widget)
{
    if (state.MailOpen && m_sendBox != nullptr) {
        m_sendBox->TransfertAttach();
    } else {
        m_sendBox = new frmMail(state, m_services, widget);
        connect(m_sendBox, &frmMail::unloaded, m_sendBox, &QObject::deleteLater);
        m_sendBox->Form_Load();
    }
    m_sendBox->show();
}

void MailForms::unload()
{
    if (m_sendBox != nullptr) {
        m_sendBox->CloseMail();
        delete m_sendBox;
    }
}

}  // namespace ambrelo::gui
