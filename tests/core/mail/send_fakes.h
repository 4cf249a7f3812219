/*
 * Fakes of MailSender and SendUi for the send-flow tests. RecordingSender writes each setting and
 * queue call into calls and keeps the queued messages. The test plays status events by hand
 * through the listener the flow registered. RecordingUi records message boxes, split questions and
 * status texts, and answers split questions from a scripted queue.
 */
#pragma once

#include <deque>
#include <string>
#include <vector>

#include "core/mail/mail_sender.h"
#include "core/mail/send_flow.h"
#include "core/mail/send_ui.h"

namespace ambrelo::mail::testkit {

// Records what the send asks of the sender; the test plays the events.
class RecordingSender : public MailSender {
public:
    void setListener(SenderEvents* listener) override { m_listener = listener; }
    void setServer(const std::string& s) override { calls.push_back("server " + s); }
    void setPort(int p) override { calls.push_back("port " + std::to_string(p)); }
    void setSecurityMode(int m) override { calls.push_back("security " + std::to_string(m)); }
    void setUserName(const std::string& u) override { calls.push_back("user " + u); }
    void setPassword(const std::string& p) override { calls.push_back("password " + p); }
    void setAuthMode(int m) override { calls.push_back("auth " + std::to_string(m)); }
    // Returns the count queued so far plus 100, the same number lastNumber gives, so events played
    // after a queue refer to that mail.
    int queue(const MailMessage& message, bool immediately) override {
        calls.push_back(immediately ? "queue true" : "queue false");
        queued.push_back(message);
        return static_cast<int>(queued.size()) + 100;
    }
    // Returns the same code and text whatever mail number is asked for.
    int errorCode(int) const override { return code; }
    std::string errorText(int) const override { return text; }
    void cancel() override { ++cancels; }

    int lastNumber() const { return static_cast<int>(queued.size()) + 100; }
    // setListener must be called first, because the listener pointer starts null.
    void status(int s) { m_listener->OnStatusChange(lastNumber(), s); }
    // The events of a mail that goes through.
    void delivered() { status(kStatusQueued); status(kStatusSending); status(kStatusSent); }

    std::vector<std::string> calls;
    std::vector<MailMessage> queued;
    int cancels = 0;
    int code = 0;
    std::string text;

private:
    SenderEvents* m_listener = nullptr;
};

// Records the message boxes and panes; answers the split advice from a list.
class RecordingUi : public SendUi {
public:
    void showMessage(const std::string& t) override { messages.push_back(t); }
    SplitAnswer askSplit(const std::string& title, const std::string& t) override {
        questions.push_back(title + "|" + t);
        // Answers are used from the front; once they run out, every question gets Cancel.
        SplitAnswer a = answers.empty() ? SplitAnswer::Cancel : answers.front();
        if (!answers.empty()) answers.pop_front();
        return a;
    }
    void showAccountSettings() override { ++settingsShown; }
    void setStatusText(const std::string& t) override { statuses.push_back(t); status = t; }
    std::string statusText() const override { return status; }
    void setProgressVisible(bool v) override { progressShown = v; }
    bool progressVisible() const override { return progressShown; }
    void setProgressValue(int p) override { progress = p; }
    void setSendEnabled(bool e) override { sendEnabled = e; }
    // Replaces the draft only when edited has a subject, so tests that never fill edited keep the
    // draft as it was built.
    void refreshDraft(MailDraft& d) override {
        if (!edited.subject.empty()) d = edited;
    }

    std::vector<std::string> messages, questions, statuses;
    std::deque<SplitAnswer> answers;
    // Starting text, which a cancelled send is expected to leave in place.
    std::string status = "Poids des fichiers : 0 ko";
    bool progressShown = false;
    int progress = -1;
    bool sendEnabled = true;
    int settingsShown = 0;
    MailDraft edited;  // what the fields hold when a later mail is built
};

}  // namespace ambrelo::mail::testkit
