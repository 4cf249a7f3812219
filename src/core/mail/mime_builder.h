#pragma once

#include <cstdint>
#include <string>
#include <utility>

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

// A mail built with GMime, ready to be written as it goes on the wire (CR LF
// line ends): multipart/mixed holding multipart/alternative (text/plain and
// text/html, both UTF-8 quoted-printable) and each attachment in base64 under
// its own name. Attachment files are opened when it is built and read a block
// at a time each time it is written, so it never holds them in memory. Every
// write gives the same bytes. Use it from one thread at a time.
class MimeMail {
public:
    static Result<MimeMail> build(const MailMessage& message);

    MimeMail(MimeMail&& other) noexcept : m_message(std::exchange(other.m_message, nullptr)) {}
    MimeMail& operator=(MimeMail&& other) noexcept;
    MimeMail(const MimeMail&) = delete;
    MimeMail& operator=(const MimeMail&) = delete;
    ~MimeMail();

    // The number of bytes a write gives, found by writing it to nowhere.
    Result<std::uint64_t> measure() const;

    // Writes the mail into `fd` (a file, a pipe).
    Result<void> writeTo(int fd) const;

private:
    explicit MimeMail(void* message) : m_message(message) {}
    void* m_message;  // GMimeMessage, kept out of this header
};

// Builds the mail and writes it into `fd`; returns the bytes written.
Result<std::uint64_t> writeMimeMessage(const MailMessage& message, int fd);

}  // namespace ambrelo::mail
