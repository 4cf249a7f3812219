#pragma once

#include <cstdint>
#include <string>

#include "core/app/app_state.h"
#include "core/mail/attachment_list.h"
#include "core/mail/attachment_weights.h"
#include "core/mail/mail_account.h"
#include "core/mail/mail_sender.h"
#include "core/mail/send_ui.h"

namespace ambrelo::mail {

// What the send box's fields hold when "Envoyer" is pressed. The HTML body
// comes from the rich-text converter, the plain text from the editor.
struct MailDraft {
    std::string to;
    std::string cc;
    std::string subject;
    std::string html;
    std::string text;
    MailAccount account;
};

// The command "Envoyer" and everything after it: the checks, the split
// advice, building and queuing each mail, chaining the mails of a split send
// one after another, the status and progress panes, and "Arrêter".
// Everything runs on the user-interface thread; the sender's events must
// arrive there too.
class SendFlow : public SenderEvents {
public:
    SendFlow(MailSender& sender, SendUi& ui, const AttachmentList& attachments,
             AttachmentWeights& weights, const app::AppState& state);
    ~SendFlow() override;
    SendFlow(const SendFlow&) = delete;
    SendFlow& operator=(const SendFlow&) = delete;

    void SendMail(const MailDraft& draft);
    // "Arrêter".
    void Arreter();

    bool isSending() const { return m_sending; }
    std::int32_t CurrentPage() const { return m_currentPage; }

    void OnStatusChange(int messageNumber, int status) override;
    void OnProgress(int messageNumber, std::int64_t bytesSent, std::int64_t bytesTotal) override;

    static constexpr const char* kAdviceTitle = "Nombre de fichiers joints important";

private:
    bool checkFields(const MailDraft& draft);
    SplitAnswer askSplit(std::size_t entryCount, std::int64_t tenthsMo);
    void SendBatch();
    MailMessage buildMessage();
    void finish(const std::string& statusText);
    bool isCurrent(int messageNumber) const { return m_sending && messageNumber == m_messageNumber; }

    MailSender& m_sender;
    SendUi& m_ui;
    const AttachmentList& m_attachments;
    AttachmentWeights& m_weights;
    const app::AppState& m_state;

    MailDraft m_draft;
    std::int32_t m_currentPage = 1;
    int m_messageNumber = -1;
    bool m_sending = false;
    bool m_stopRequested = false;
};

// Percentage of a mail sent, 0..100, for any sizes.
int progressPercent(std::int64_t bytesSent, std::int64_t bytesTotal);

}  // namespace ambrelo::mail
