#pragma once

#include <functional>

#include "core/mail/send_ui.h"

class QWidget;

namespace ambrelo::gui {

class MailBars;

// The send's window side: message boxes over the send box (the program's
// title, OK only, no icon), the split advice with Yes, No and Cancel, and the
// status bar's text and progress panes. What only the window knows (its
// fields, the editor, the account dialog) comes through the hooks.
// User-interface thread only.
class SendBoxUi : public mail::SendUi {
public:
    struct Hooks {
        std::function<void()> showAccountSettings;
        std::function<void(mail::MailDraft&)> writeHtmlBody;
        std::function<void(mail::MailDraft&)> refreshDraft;
        std::function<void()> statesChanged;  // the bars' Update
    };

    SendBoxUi(QWidget& owner, MailBars& bars, Hooks hooks);

    void showMessage(const std::string& text) override;
    mail::SplitAnswer askSplit(const std::string& title, const std::string& text) override;
    void showAccountSettings() override;
    void setStatusText(const std::string& text) override;
    std::string statusText() const override;
    void setProgressVisible(bool visible) override;
    bool progressVisible() const override;
    void setProgressValue(int percent) override;
    void setSendEnabled(bool enabled) override;
    std::string decimalSeparator() const override;
    void writeHtmlBody(mail::MailDraft& draft) override;
    void refreshDraft(mail::MailDraft& draft) override;

    bool sendEnabled() const { return m_sendEnabled; }
    void setSendEnabledQuietly(bool enabled) { m_sendEnabled = enabled; }

private:
    void changed();

    QWidget& m_owner;
    MailBars& m_bars;
    Hooks m_hooks;
    bool m_sendEnabled = true;
};

}  // namespace ambrelo::gui
