#pragma once

#include <string>

namespace ambrelo::mail {

struct MailDraft;

// The user's answer to the split advice.
enum class SplitAnswer { Yes, No, Cancel };

// What the send asks of the send box's window: message boxes, the split
// question, the status pane (201) and the progress pane (200). The GUI
// implements it over QMessageBox and the status bar; tests record the calls.
// Every call comes on the user-interface thread.
class SendUi {
public:
    virtual ~SendUi() = default;

    // A modal message with an OK button, no icon and the application's title.
    virtual void showMessage(const std::string& text) = 0;

    // The split advice: Yes, No and Cancel buttons, no icon, the given title.
    virtual SplitAnswer askSplit(const std::string& title, const std::string& text) = 0;

    // Shows the account settings dialog, modeless.
    virtual void showAccountSettings() = 0;

    virtual void setStatusText(const std::string& text) = 0;
    virtual std::string statusText() const = 0;

    virtual void setProgressVisible(bool visible) = 0;
    virtual bool progressVisible() const = 0;
    virtual void setProgressValue(int percent) = 0;

    // "Envoyer" is off while a send runs, so nothing goes out twice.
    virtual void setSendEnabled(bool enabled) = 0;

    // The system's decimal separator, for the weight in Mo of the advice.
    virtual std::string decimalSeparator() const { return ","; }

    // Before the first mail is built, once the checks and the split advice
    // are past: the HTML body from the editor (the converter may show its own
    // warnings, so it runs only for a send that really goes out).
    virtual void writeHtmlBody(MailDraft& /*draft*/) {}

    // Before each later mail of a split send: read the To, Cc, subject, plain
    // text and account fields again, so edits made meanwhile reach it. The
    // HTML body stays the one of mail 1.
    virtual void refreshDraft(MailDraft& /*draft*/) {}
};

}  // namespace ambrelo::mail
