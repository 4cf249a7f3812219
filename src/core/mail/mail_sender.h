#pragma once

#include <cstdint>
#include <string>

#include "core/mail/mail_message.h"

namespace ambrelo::mail {

// Status of a queued mail, as the sender reports it.
enum MailStatus : int {
    kStatusQueued = 0,
    kStatusSending = 1,
    kStatusSent = 2,
    kStatusFailed = 3,
    kStatusCancelled = 4,
    // The whole mail is out; the server has yet to say whether it takes it,
    // which may take minutes. Status 2 or 3 follows.
    kStatusWaiting = 5,
};

// Receives the sender's events, always on the user-interface thread.
class SenderEvents {
public:
    virtual ~SenderEvents() = default;
    virtual void OnStatusChange(int messageNumber, int status) = 0;
    virtual void OnProgress(int messageNumber, std::int64_t bytesSent, std::int64_t bytesTotal) = 0;
};

// What the send box uses of a mail sender, in the order it calls it.
// `SmtpSender` is the real one; tests of the send flow use a recording fake.
class MailSender {
public:
    virtual ~MailSender() = default;

    virtual void setListener(SenderEvents* listener) = 0;

    // Host name or address; it may carry ":port", which wins over setPort.
    virtual void setServer(const std::string& server) = 0;
    virtual void setPort(int port) = 0;
    // 0 = encrypt whenever possible: STARTTLS when offered, implicit TLS on
    // port 465, and no password over a clear connection except to loopback.
    virtual void setSecurityMode(int mode) = 0;
    virtual void setUserName(const std::string& user) = 0;
    virtual void setPassword(const std::string& password) = 0;
    // 0 = the best authentication method the server offers.
    virtual void setAuthMode(int mode) = 0;

    // Sends in the background; returns the mail's number, which the events
    // carry. `immediately` false keeps it queued until the next queue call.
    virtual int queue(const MailMessage& message, bool immediately) = 0;

    virtual int errorCode(int messageNumber) const = 0;
    virtual std::string errorText(int messageNumber) const = 0;

    // Stops the mail being sent and every queued one: each reports status 4.
    virtual void cancel() = 0;
};

}  // namespace ambrelo::mail
