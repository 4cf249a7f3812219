// "Envoyer" and "Arrêter": the window's side of the send. The account is
// read from the settings dialog, its password fetched from the keyring off
// the user-interface thread; the rest is the send flow's.
#include <QLineEdit>
#include <QPointer>
#include <QTextCursor>

#include "core/html/rtf2html.h"
#include "core/mail/recipients.h"
#include "core/mail/send_flow.h"
#include "gui/mail/frm_mail.h"
#include "gui/mail/message_box_sink.h"
#include "gui/mail/rich_text_editor.h"

namespace ambrelo::gui {
namespace {

std::string utf8(const QString& text) { return text.toStdString(); }

std::string utf8(const std::u16string& text) { return QString::fromStdU16String(text).toStdString(); }

}  // namespace

mail::MailDraft frmMail::readDraft() const
{
    mail::MailDraft draft;
    draft.to = utf8(txtTo->text());
    draft.cc = utf8(txtBcc->text());
    draft.subject = utf8(txtSubject->text());
    draft.text = utf8(rtfMail->Text());
    if (m_services.currentAccount) {
        draft.account = m_services.currentAccount();
    }
    return draft;
}

void frmMail::SendMail()
{
    if (m_sendFlow == nullptr || m_fetchingAccount || m_sendFlow->isSending()) {
        return;
    }
    mail::MailDraft draft = readDraft();
    // Without a recipient the send stops at its first check: no need to
    // wait for the keyring to say so.
    if (!m_services.fetchAccount || mail::resolveRecipients(draft.to, m_state.TabMailTo).empty()) {
        m_sendFlow->SendMail(draft);
        return;
    }
    m_fetchingAccount = true;
    refreshBars();
    m_services.fetchAccount([self = QPointer<frmMail>(this)](const mail::MailAccount& account) {
        if (frmMail* box = self.data()) {
            box->accountFetched(account);
        }
    });
}

// The keyring has answered: the send starts with the fields as they are now.
void frmMail::accountFetched(const mail::MailAccount& account)
{
    m_fetchingAccount = false;
    if (mail::SendFlow* flow = m_sendFlow.get()) {
        mail::MailDraft ready = readDraft();
        ready.account = account;
        flow->SendMail(ready);
    }
    refreshBars();
}

// The HTML of the editor as the user sees it; the converter walks the
// selection, so the user's own is given back afterwards.
void frmMail::writeHtmlBody(mail::MailDraft& draft)
{
    const QTextCursor caret = rtfMail->textCursor();
    bool warnPictures = true;
    MessageBoxSink messages(this);
    draft.html = html::Rtf2Html(*rtfMail, warnPictures, false, messages);
    rtfMail->setTextCursor(caret);
}

// A later mail of a split send reads the fields again: edits made during
// the send reach it.
void frmMail::refreshDraft(mail::MailDraft& draft)
{
    const std::string html = draft.html;
    draft = readDraft();
    draft.html = html;
}

void frmMail::Arreter()
{
    if (m_sendFlow != nullptr) {
        m_sendFlow->Arreter();
    }
}

void frmMail::AfficherTo()
{
    const mail::AfficherToResult picked = mail::AfficherTo(m_state);
    (picked.toCcField ? txtBcc : txtTo)->setText(QString::fromStdString(picked.text));
}

}  // namespace ambrelo::gui
