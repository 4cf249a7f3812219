#pragma once

#include <cstdint>
#include <string>

#include "core/mail/mail_message.h"
#include "core/result.h"

namespace ambrelo::mail {

// Error codes of building a mail (the SMTP reply codes stay below 1000).
inline constexpr int kErrorBadAddress = 1001;
inline constexpr int kErrorAttachment = 1002;
inline constexpr int kErrorMime = 1003;

// A header value as the user typed it, made safe: CR, LF and the other
// control characters become spaces, so a typed line break can never start a
// header of its own.
std::string headerSafe(const std::string& text);

// True for an address that can go into the SMTP envelope as it stands: no
// spaces, no control characters, no angle brackets, not empty.
bool envelopeSafe(const std::string& address);

// Content type for an attachment, from its extension.
std::string contentTypeFor(const std::string& path);

// Writes the mail as it goes on the wire (CR LF line ends) into `fd`:
// multipart/mixed holding multipart/alternative (text/plain, text/html, both
// UTF-8 quoted-printable) and each attachment in base64 under its own name.
// Attachments are read from their files while the mail is written, a block at
// a time. Returns the number of bytes written.
Result<std::uint64_t> writeMimeMessage(const MailMessage& message, int fd);

}  // namespace ambrelo::mail
