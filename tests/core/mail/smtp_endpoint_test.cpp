/*
 * Checks parseSmtpServer, which turns a server field holding a host and an optional port into an
 * endpoint with its URL, port, implicit TLS flag and loopback flag. Anything else is refused with
 * kErrorBadServer and a one-line message naming the field.
 */
#include <gtest/gtest.h>

#include "core/mail/smtp_endpoint.h"

namespace ambrelo::mail {
namespace {

TEST(SmtpEndpoint, ServerFieldWithOptionalPort) {
    struct Case { const char* field; const char* url; int port; bool tls; bool loopback; };
    const Case cases[] = {
        {"smtp.example.org", "smtp://smtp.example.org:25", 25, false, false},
        {" smtp.example.org:587 ", "smtp://smtp.example.org:587", 587, false, false},
        {"smtp.example.org:465", "smtps://smtp.example.org:465", 465, true, false},
        {"127.0.0.1:2525", "smtp://127.0.0.1:2525", 2525, false, true},
        {"127.1.2.3", "smtp://127.1.2.3:25", 25, false, true},
        {"LocalHost", "smtp://LocalHost:25", 25, false, true},
        {"127.0.0.1.evil.example", "smtp://127.0.0.1.evil.example:25", 25, false, false},
        {"[::1]:587", "smtp://[::1]:587", 587, false, true},
        {"[2001:db8::1]", "smtp://[2001:db8::1]:25", 25, false, false},
    };
    for (const Case& c : cases) {
        const Result<SmtpEndpoint> e = parseSmtpServer(c.field, 25);
        ASSERT_TRUE(e.ok()) << c.field;
        EXPECT_EQ(e->url, c.url) << c.field;
        EXPECT_EQ(e->port, c.port) << c.field;
        EXPECT_EQ(e->implicitTls, c.tls) << c.field;
        EXPECT_EQ(e->loopback, c.loopback) << c.field;
    }
}

TEST(SmtpEndpoint, AnythingButAHostAndPortIsRefused) {
    for (const char* field : {"", "   ", "host:", "host:0", "host:70000", "host:25x", "user@host",
                              "host/path", "host?x", "smtp://host", "ho st", "host\r\nQUIT", "[::1",
                              "[::1]x", "[::g]", ":25"}) {
        const Result<SmtpEndpoint> e = parseSmtpServer(field, 25);
        ASSERT_FALSE(e.ok()) << field;
        EXPECT_EQ(e.error().code, kErrorBadServer);
        // The field is named in the status text, on one line whatever it holds.
        for (char c : e.error().message) EXPECT_GE(static_cast<unsigned char>(c), 0x20) << field;
    }
    // Each control character becomes one space: CR and LF give the two spaces after host, and the
    // escape character gives the space before [2J.
    EXPECT_EQ(parseSmtpServer("host\r\nQUIT\x1b[2J", 25).error().message,
              "Nom de serveur invalide : host  QUIT [2J");
}

}  // namespace
}  // namespace ambrelo::mail
