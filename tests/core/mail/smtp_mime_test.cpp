/*
 * Builds mails from MailMessage and checks the bytes that writeMimeMessage and MimeMail put in a
 * file: encoded headers, folded CR LF lines, attachment names, content types and the measured
 * size. wireForm is the shared path. It writes into a temporary file and reads it back, or turns a
 * failure into text starting with error and the code, so each test matches either outcome on one
 * string.
 */
#include <gtest/gtest.h>
#include <fcntl.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

#include "core/mail/mime_builder.h"
#include "support/temp_dir.h"

namespace ambrelo::mail {
namespace {

using ambrelo::test::TempDir;

// The mail exactly as it would go on the wire.
std::string wireForm(const MailMessage& message, const TempDir& dir) {
    const std::string path = dir.path() + "/mail.eml";
    // Truncated so that a second call in the same directory starts from an empty file, since the
    // writer's byte count is compared with the whole file read back.
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC, 0600);
    const Result<std::uint64_t> size = writeMimeMessage(message, fd);
    ::close(fd);
    if (!size) return "error " + std::to_string(size.error().code) + " " + size.error().message;
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    EXPECT_EQ(s.str().size(), *size);
    return s.str();
}

TEST(SmtpMime, HeadersAreEncodedAndLinesEndInCrLf) {
    TempDir dir;
    std::ofstream(dir.path() + "/Été.jpg") << "jpeg bytes";
    MailMessage m;
    // With the subject encoded, the CR LF and the Bcc: after it cannot start a header line of
    // their own.
    m.setSubject("Vacances d'été\r\nBcc: x@y.z");
    m.setHtmlBody("<p>é</p>");
    // Bare LF line ends and a line starting with a dot; the loop at the end of the test requires a
    // CR before every LF on the wire.
    m.setTextBody("ligne 1\n.ligne 2\n");
    m.setSender({"anne@example.org", "Anne Élise"});
    m.addTo({"paul@example.org", ""});
    m.addAttachment(dir.path() + "/Été.jpg");
    const std::string wire = wireForm(m, dir);

    EXPECT_NE(wire.find("Subject: Vacances =?UTF-8?"), std::string::npos) << wire;
    EXPECT_EQ(wire.find("\r\nBcc:"), std::string::npos);
    EXPECT_NE(wire.find("From: Anne =?UTF-8?"), std::string::npos);
    // RFC 2231 form: the UTF-8 bytes of É and é are percent-encoded, while plain letters and the
    // dot are kept.
    EXPECT_NE(wire.find("filename*=UTF-8''%C3%89t%C3%A9.jpg"), std::string::npos) << wire;
    // Beside it, the RFC 2047 name older clients read instead.
    EXPECT_NE(wire.find("Content-Type: image/jpeg; name=\"=?UTF-8?b?w4l0w6kuanBn?=\""), std::string::npos) << wire;
    // Only the disposition gets the starred parameter; the content type carries the quoted
    // encoded-word name.
    EXPECT_EQ(wire.find(" name*="), std::string::npos) << wire;
    EXPECT_NE(wire.find("Content-Type: image/jpeg"), std::string::npos);
    EXPECT_NE(wire.find("Content-Transfer-Encoding: base64"), std::string::npos);
    EXPECT_NE(wire.find("Message-Id: <"), std::string::npos);
    EXPECT_NE(wire.find("Date: "), std::string::npos);
    for (std::size_t i = wire.find('\n'); i != std::string::npos; i = wire.find('\n', i + 1)) {
        ASSERT_TRUE(i > 0 && wire[i - 1] == '\r') << "bare LF at " << i;
    }
}

// Text that looks like an encoded word is written as encoded words itself:
// folded lines of at most 78 characters ending in CR LF, nothing left plain.
TEST(SmtpMime, TextLookingEncodedIsEncodedOnFoldedCrLfLines) {
    TempDir dir;
    const std::string hack = "=?utf-8?B?SGFjaw==?=";
    std::ofstream(dir.path() + "/" + hack + ".jpg") << "jpeg bytes";
    MailMessage m;
    m.setSubject(hack + " " + std::string(200, 'x'));
    m.setSender({"anne@example.org", hack});
    m.addTo({"paul@example.org", ""});
    m.addAttachment(dir.path() + "/" + hack + ".jpg");
    const std::string wire = wireForm(m, dir);
    // The text must not appear verbatim anywhere: not in the subject, the sender or the file name.
    EXPECT_EQ(wire.find(hack), std::string::npos) << wire;
    // In the file name, = and ? are percent-encoded too, as %3D and %3F.
    EXPECT_NE(wire.find("filename*=utf-8''%3D%3Futf-8%3FB%3FSGFjaw%3D%3D%3F%3D.jpg"), std::string::npos) << wire;
    std::size_t lineStart = 0;
    for (std::size_t i = wire.find('\n'); i != std::string::npos; i = wire.find('\n', i + 1)) {
        ASSERT_TRUE(i > 0 && wire[i - 1] == '\r') << "bare LF at " << i;
        // i - 1 - lineStart is the line's length without its CR; the 200 x of the subject force
        // the folding that this bounds.
        EXPECT_LE(i - 1 - lineStart, 78u) << wire.substr(lineStart, i - lineStart);
        lineStart = i + 1;
    }
}

TEST(SmtpMime, MeasuredSizeMatchesEveryWrite) {
    TempDir dir;
    std::ofstream(dir.path() + "/photo.jpg") << std::string(100'000, '\x7f');
    MailMessage m;
    m.setSender({"anne@example.org", "Anne"});
    m.addTo({"paul@example.org", ""});
    m.setTextBody("a\nb\n");
    m.addAttachment(dir.path() + "/photo.jpg");
    // Built once. measure gives the byte count without writing, and each writeTo must produce
    // exactly that many bytes, and the same bytes both times.
    Result<MimeMail> mail = MimeMail::build(m);
    ASSERT_TRUE(mail.ok());
    const Result<std::uint64_t> size = mail->measure();
    ASSERT_TRUE(size.ok());
    std::string first;
    for (int round = 0; round < 2; ++round) {
        const std::string path = dir.path() + "/w" + std::to_string(round);
        const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC, 0600);
        ASSERT_TRUE(mail->writeTo(fd).ok());
        ::close(fd);
        std::ifstream in(path, std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        EXPECT_EQ(s.str().size(), *size);
        if (round == 0) first = s.str();
        else EXPECT_TRUE(s.str() == first);
    }
}

TEST(SmtpMime, UnsafeAddressOrUnreadableAttachmentIsAnError) {
    TempDir dir;
    struct Case { MailAddress to; std::string attachment; int code; };
    // Three recipients refused as addresses (CR LF followed by an SMTP command, a display-name
    // form, an empty address) and one attachment that does not exist.
    const Case cases[] = {
        {{"bob@example.org\r\nRCPT TO:<x@y.z>", ""}, "", kErrorBadAddress},
        {{"bob <x@y.z>", ""}, "", kErrorBadAddress},
        {{"", ""}, "", kErrorBadAddress},
        {{"bob@example.org", ""}, dir.path() + "/gone.jpg", kErrorAttachment},
    };
    for (const Case& c : cases) {
        MailMessage m;
        m.setSender({"anne@example.org", ""});
        m.addTo(c.to);
        if (!c.attachment.empty()) m.addAttachment(c.attachment);
        // rfind at position 0 tests that the text starts with error and the expected code.
        EXPECT_EQ(wireForm(m, dir).rfind("error " + std::to_string(c.code), 0), 0u) << c.to.address;
    }
}

TEST(SmtpMime, ContentTypeFromExtension) {
    // The extension is matched without regard to case, and a dot in a folder name is not taken for
    // one.
    EXPECT_EQ(contentTypeFor("/a/P1_web.JPG"), "image/jpeg");
    EXPECT_EQ(contentTypeFor("/a/doc.pdf"), "application/pdf");
    EXPECT_EQ(contentTypeFor("/a/archive.xyz"), "application/octet-stream");
    EXPECT_EQ(contentTypeFor("/a.b/noext"), "application/octet-stream");
}

}  // namespace
}  // namespace ambrelo::mail
