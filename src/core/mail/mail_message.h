#pragma once

#include <string>
#include <vector>

namespace ambrelo::mail {

// One mailbox: address and display name (the name may be empty).
struct MailAddress {
    std::string address;
    std::string name;

    bool operator==(const MailAddress&) const = default;
};

// One mail as the send hands it to the sender: headers as typed by the user
// (the sender encodes them), both bodies in UTF-8, attachments as full paths
// read only when the mail goes out.
class MailMessage {
public:
    void setSubject(std::string subject) { m_subject = std::move(subject); }
    // Body transfer encoding: 3 = quoted-printable (the only one offered).
    void setBodyEncoding(int value) { m_bodyEncoding = value; }
    void setHtmlBody(std::string html) { m_html = std::move(html); }
    // Body character set: 1 = UTF-8 (the only one offered).
    void setCharset(int value) { m_charset = value; }
    void setTextBody(std::string text) { m_text = std::move(text); }
    void setSender(MailAddress from) { m_from = std::move(from); }
    void addTo(MailAddress to) { m_to.push_back(std::move(to)); }
    // The second recipient list: visible copies.
    void addCc(MailAddress cc) { m_cc.push_back(std::move(cc)); }
    void addAttachment(std::string path) { m_attachments.push_back(std::move(path)); }

    const std::string& subject() const { return m_subject; }
    int bodyEncoding() const { return m_bodyEncoding; }
    const std::string& htmlBody() const { return m_html; }
    int charset() const { return m_charset; }
    const std::string& textBody() const { return m_text; }
    const MailAddress& sender() const { return m_from; }
    const std::vector<MailAddress>& to() const { return m_to; }
    const std::vector<MailAddress>& cc() const { return m_cc; }
    const std::vector<std::string>& attachments() const { return m_attachments; }

private:
    std::string m_subject;
    int m_bodyEncoding = 3;
    std::string m_html;
    int m_charset = 1;
    std::string m_text;
    MailAddress m_from;
    std::vector<MailAddress> m_to;
    std::vector<MailAddress> m_cc;
    std::vector<std::string> m_attachments;
};

}  // namespace ambrelo::mail
