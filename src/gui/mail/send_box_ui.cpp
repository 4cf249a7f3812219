/*
 * Implements the send's user-interface side over Qt widgets. Message boxes are modal over the
 * owner and styled dark, while status and progress go to the window's bars. Steps that only the
 * window can do run through optional hooks, each skipped when empty. Changing progress visibility
 * or the send-enabled flag calls the statesChanged hook afterwards so the bars can update.
 */
#include "gui/mail/send_box_ui.h"

#include <QLabel>
#include <QLocale>
#include <QMessageBox>
#include <QProgressBar>

#include "gui/app/app_title.h"
#include "gui/mail/dark_style.h"
#include "gui/mail/mail_bars.h"

namespace ambrelo::gui {
namespace {


// Passing the byte count keeps any zero byte inside the text instead of stopping there.
QString fromUtf8(const std::string& text) { return QString::fromUtf8(text.data(), qsizetype(text.size())); }

}  // namespace

SendBoxUi::SendBoxUi(QWidget& owner, MailBars& bars, Hooks hooks)
    : m_owner(owner), m_bars(bars), m_hooks(std::move(hooks))
{
}

void SendBoxUi::showMessage(const std::string& text)
{
    QMessageBox box(QMessageBox::NoIcon, kAppTitle, fromUtf8(text), QMessageBox::Ok, &m_owner);
    applyDarkStyle(box);
    box.exec();
}

mail::SplitAnswer SendBoxUi::askSplit(const std::string& title, const std::string& text)
{
    QMessageBox box(QMessageBox::NoIcon, fromUtf8(title), fromUtf8(text),
                    QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, &m_owner);
    // Escape then answers Cancel.
    box.setEscapeButton(QMessageBox::Cancel);
    applyDarkStyle(box);
    switch (box.exec()) {
    case QMessageBox::Yes: return mail::SplitAnswer::Yes;
    case QMessageBox::No: return mail::SplitAnswer::No;
    // Any result other than Yes or No maps to Cancel.
    default: return mail::SplitAnswer::Cancel;
    }
}

void SendBoxUi::showAccountSettings()
{
    if (m_hooks.showAccountSettings) {
        m_hooks.showAccountSettings();
    }
}

void SendBoxUi::setStatusText(const std::string& text) { m_bars.statusPane()->setText(fromUtf8(text)); }

// toStdString returns UTF-8, the same encoding setStatusText expects.
std::string SendBoxUi::statusText() const { return m_bars.statusPane()->text().toStdString(); }

void SendBoxUi::setProgressVisible(bool visible)
{
    m_bars.setProgressVisible(visible);
    // The hook runs after the bars changed, so it sees the new visibility.
    changed();
}

bool SendBoxUi::progressVisible() const { return m_bars.progressVisible(); }

void SendBoxUi::setProgressValue(int percent) { m_bars.progressBar()->setValue(percent); }

void SendBoxUi::setSendEnabled(bool enabled)
{
    // sendEnabled reads this flag, and setSendEnabledQuietly sets it without calling the hook.
    m_sendEnabled = enabled;
    changed();
}

// Uses the system locale rather than the application's default one.
std::string SendBoxUi::decimalSeparator() const { return QLocale::system().decimalPoint().toStdString(); }

void SendBoxUi::writeHtmlBody(mail::MailDraft& draft)
{
    if (m_hooks.writeHtmlBody) {
        m_hooks.writeHtmlBody(draft);
    }
}

void SendBoxUi::refreshDraft(mail::MailDraft& draft)
{
    if (m_hooks.refreshDraft) {
        m_hooks.refreshDraft(draft);
    }
}

void SendBoxUi::changed()
{
    if (m_hooks.statesChanged) {
        m_hooks.statesChanged();
    }
}

}  // namespace ambrelo::gui
