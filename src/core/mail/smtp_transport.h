#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/mail/smtp_endpoint.h"
#include "core/mail/smtp_interrupt.h"
#include "core/result.h"

namespace ambrelo::mail {

inline constexpr int kErrorCancelled = 1005;
inline constexpr int kErrorSource = 1006;

// How long a delivery waits for a server that has stopped answering, phase
// by phase. The reply to the final "." gets the ten minutes RFC 5321 gives
// it: the server may be scanning the mail, and a client that gives up earlier
// sees a failure for a mail that is then delivered, and a resend doubles it.
// Once that reply is in, the mail is delivered: QUIT is not worth a long wait.
struct SmtpLimits {
    std::chrono::milliseconds connect{std::chrono::seconds(30)};
    std::chrono::milliseconds reply{std::chrono::seconds(120)};   // to any command before the data
    std::chrono::milliseconds stall{std::chrono::seconds(60)};    // while the data goes out
    std::chrono::milliseconds finalReply{std::chrono::minutes(10)};
    std::chrono::milliseconds quit{std::chrono::seconds(5)};
};

// One SMTP delivery of an already written mail.
struct SmtpDelivery {
    SmtpEndpoint endpoint;
    std::string user;
    std::string password;
    std::string caFile;  // certificates to trust instead of the system's, when set
    std::string from;
    std::vector<std::string> recipients;
    int fd = -1;               // the mail, read up to its end (a file or a pipe)
    std::uint64_t size = 0;    // its length in bytes
    // Asked at the end of the data: false when whoever wrote it failed. A
    // mail that ends early or runs long is never let through as complete.
    std::function<bool()> sourceComplete;
    // Called once the whole mail has been read, when the wait for the
    // server's verdict begins (on the calling thread).
    std::function<void()> dataComplete;
    SmtpLimits limits;
    // Cut by another thread to end the delivery at once, in any phase.
    SmtpInterrupt* interrupt = nullptr;
};

// Progress of the upload; returning false stops it.
using SmtpProgress = std::function<bool(std::uint64_t sent, std::uint64_t total)>;

// Sends over libcurl: STARTTLS when the server offers it (required for any
// host but this machine, so a password never crosses the network in clear),
// TLS from the start on port 465, certificates verified. On failure the code
// is the server's reply code when it gave one, else libcurl's, and the text
// says in French what went wrong. Blocks; call it off the user-interface thread.
Result<void> deliverMail(const SmtpDelivery& delivery, const SmtpProgress& progress);

}  // namespace ambrelo::mail
