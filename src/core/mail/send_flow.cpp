/*
 * Runs a send from the press of "Envoyer" to its last status. It checks the draft, offers to split
 * heavy attachments into several mails, then queues one mail per page through the sender and
 * starts the next page from the sender's Sent event. m_sending, m_currentPage and m_messageNumber
 * describe the send under way, and isCurrent drops every event that belongs to another message
 * number or arrives after finish.
 */
#include "core/mail/send_flow.h"

#include "core/app/paths.h"
#include "core/mail/recipients.h"

namespace ambrelo::mail {

namespace {

constexpr const char* kNoAddress = "Veuillez entrer une adresse mail !";
constexpr const char* kNoAccount = "Veuillez configurer votre boîte d'envoi !";
constexpr const char* kMissingFiles = "Les fichiers suivants ne seront pas envoyés :";

bool anyAccountFieldEmpty(const MailAccount& a) {
    return a.cmbServer.empty() || a.txtUsername.empty() || a.txtPassword.empty() ||
           a.txtfromname.empty() || a.txtfromaddress.empty();
}

}  // namespace

int progressPercent(std::int64_t bytesSent, std::int64_t bytesTotal) {
    if (bytesTotal <= 0) return 0;
    if (bytesSent <= 0) return 0;
    if (bytesSent >= bytesTotal) return 100;
    // 128 bits hold sent x 100 for any 64-bit size.
    __extension__ using Wide = unsigned __int128;
    // Worked case: 50 bytes sent of 200 gives 5000 / 200 = 25. The quotient is truncated, so 199
    // of 200 shows 99, and 100 comes only from the early return.
    return static_cast<int>(static_cast<Wide>(bytesSent) * 100 / static_cast<Wide>(bytesTotal));
}

SendFlow::SendFlow(MailSender& sender, SendUi& ui, const AttachmentList& attachments,
                   AttachmentWeights& weights, const app::AppState& state)
    : m_sender(sender), m_ui(ui), m_attachments(attachments), m_weights(weights), m_state(state) {
    // Registers for the sender's status and progress events; the destructor clears the listener
    // again.
    m_sender.setListener(this);
}

SendFlow::~SendFlow() { m_sender.setListener(nullptr); }

bool SendFlow::checkFields(const MailDraft& draft) {
    // A To field with nothing but spaces and commas names nobody either.
    if (resolveRecipients(draft.to, m_state.TabMailTo).empty()) {
        m_ui.showMessage(kNoAddress);
        return false;
    }
    if (anyAccountFieldEmpty(draft.account)) {
        m_ui.showMessage(kNoAccount);
        // The settings dialog opens after the message so the user can fill in the missing account
        // fields.
        m_ui.showAccountSettings();
        return false;
    }
    return true;
}

SplitAnswer SendFlow::askSplit(std::size_t entryCount, std::int64_t tenthsMo) {
    const std::string text =
        "Vous voulez envoyer un courrier qui contient " + std::to_string(entryCount) +
        " fichiers qui font au total " + formatTenths(tenthsMo, m_ui.decimalSeparator()) +
        " Mo.\r\nPour éviter tout soucis avec votre serveur, nous vous conseillons d'envoyer " +
        std::to_string(m_weights.PageCount()) +
        " courriers séparés afin qu'ils ne dépassent pas chacun 5 Mo. ";
    return m_ui.askSplit(kAdviceTitle, text);
}

void SendFlow::SendMail(const MailDraft& draft) {
    if (m_sending) return;  // one send at a time: nothing goes out twice
    if (!checkFields(draft)) return;

    // Saved so the status and progress panes can be put back as they were if the user cancels the
    // split question.
    const std::string statusBefore = m_ui.statusText();
    const bool progressBefore = m_ui.progressVisible();
    m_ui.setStatusText("En cours...");
    m_ui.setProgressVisible(true);

    m_currentPage = 1;
    const std::size_t entryCount = m_attachments.size();
    const std::int64_t tenthsMo = weightTenthsMo(m_attachments);
    // Pages are worked out before the question, because both its text and the choice to ask at all
    // depend on PageCount.
    m_weights.SetTabPages(m_attachments, m_state.IsLimited);

    if (m_weights.PageCount() > 1) {
        switch (askSplit(entryCount, tenthsMo)) {
            case SplitAnswer::Yes: break;
            case SplitAnswer::No: m_weights.putAllInOneMail(m_attachments); break;
            case SplitAnswer::Cancel:
                m_ui.setStatusText(statusBefore);
                m_ui.setProgressVisible(progressBefore);
                return;
        }
    }

    // The draft is copied only once the send really goes out. m_sending is set before SendBatch so
    // that isCurrent accepts the first mail's events.
    m_draft = draft;
    m_sending = true;
    m_stopRequested = false;
    m_ui.setSendEnabled(false);
    m_ui.setProgressValue(0);
    SendBatch();
}

MailMessage SendFlow::buildMessage() {
    MailMessage message;
    std::string subject = m_draft.subject;
    if (m_weights.PageCount() > 1) {
        // Numbers the mails of a split send; for example, page 2 of 3 appends "  2/3" to the
        // subject.
        subject += "  " + std::to_string(m_currentPage) + "/" + std::to_string(m_weights.PageCount());
    }
    message.setSubject(subject);
    message.setBodyEncoding(3);
    message.setHtmlBody(m_draft.html);
    message.setCharset(1);
    message.setTextBody(m_draft.text);
    message.setSender({m_draft.account.txtfromaddress, m_draft.account.txtfromname});
    for (const app::MailContact& c : resolveRecipients(m_draft.to, m_state.TabMailTo)) {
        message.addTo({c.Mail, c.Name});
    }
    for (const app::MailContact& c : resolveRecipients(m_draft.cc, m_state.TabMailBcc)) {
        message.addCc({c.Mail, c.Name});
    }
    return message;
}

void SendFlow::SendBatch() {
    // Mail 1 takes its HTML body from the editor. Later mails re-read the other fields but keep
    // mail 1's HTML, which is saved here and restored after refreshDraft.
    if (m_currentPage == 1) {
        m_ui.writeHtmlBody(m_draft);
    } else {
        const std::string html = m_draft.html;
        m_ui.refreshDraft(m_draft);
        m_draft.html = html;
    }
    const MailAccount& account = m_draft.account;
    // The server settings are applied before each mail, so account edits picked up by refreshDraft
    // reach the next one.
    m_sender.setServer(account.cmbServer);
    m_sender.setPort(25);
    m_sender.setSecurityMode(0);
    m_sender.setUserName(account.txtUsername);
    m_sender.setPassword(account.txtPassword);
    m_sender.setAuthMode(0);

    MailMessage message = buildMessage();
    std::string missing;
    const auto& pages = m_weights.TabPages();
    const auto& entries = m_attachments.entries();
    // pages[i] is the page of attachment i. Only the current page's files are attached, and the
    // loop stops at the shorter of the two lists.
    for (std::size_t i = 0; i < entries.size() && i < pages.size(); ++i) {
        if (pages[i] != m_currentPage) continue;
        if (app::FileExists(entries[i].path)) {
            message.addAttachment(entries[i].path);
        } else {
            missing += entries[i].path + "\r\n";
        }
    }
    // Files missing from disk are listed to the user, but the mail still goes out without them.
    if (!missing.empty()) m_ui.showMessage(std::string(kMissingFiles) + "\r\n" + missing);
    m_messageNumber = m_sender.queue(message, true);
}

void SendFlow::finish(const std::string& statusText) {
    // Clearing m_sending makes isCurrent reject every later event of this send and lets SendMail
    // start a new one.
    m_sending = false;
    m_ui.setStatusText(statusText);
    m_ui.setSendEnabled(true);
}

void SendFlow::OnStatusChange(int messageNumber, int status) {
    if (!isCurrent(messageNumber)) return;  // a mail of a send that is over
    switch (status) {
        case kStatusQueued: m_ui.setStatusText("Queued"); break;
        case kStatusSending:
            if (m_weights.PageCount() < 2) {
                m_ui.setStatusText("Envoi... ");
            } else {
                m_ui.setStatusText("Envoi du courrier " + std::to_string(m_currentPage) + "/" +
                                   std::to_string(m_weights.PageCount()));
            }
            break;
        case kStatusWaiting: m_ui.setStatusText("Envoi... en attente du serveur"); break;
        case kStatusSent:
            // Pages remain: a stop requested while this mail was going ends the send here;
            // otherwise the next page is built and queued.
            if (m_currentPage < m_weights.PageCount()) {
                if (m_stopRequested) {
                    finish("Annulé");
                    return;
                }
                ++m_currentPage;
                SendBatch();
                return;
            }
            m_ui.setProgressVisible(false);
            finish("Envoyé avec succès !");
            break;
        case kStatusFailed:
            finish("Error " + std::to_string(m_sender.errorCode(messageNumber)) + ". " +
                   m_sender.errorText(messageNumber));
            break;
        case kStatusCancelled: finish("Annulé"); break;
        default: m_ui.setStatusText(""); break;
    }
}

void SendFlow::OnProgress(int messageNumber, std::int64_t bytesSent, std::int64_t bytesTotal) {
    if (!isCurrent(messageNumber) || bytesTotal <= 0) return;
    m_ui.setProgressValue(progressPercent(bytesSent, bytesTotal));
}

void SendFlow::Arreter() {
    // The flag is read when a mail ends as Sent. A stop that comes too late to cut the current
    // mail still keeps the later pages from going out.
    m_stopRequested = true;
    m_sender.cancel();
    m_ui.setProgressVisible(false);
}

}  // namespace ambrelo::mail
