// Servers that stop answering in one phase of the dialogue: how long each
// phase waits, and that stopping or closing never waits for them.
#include <gtest/gtest.h>

#include "core/mail/loop_dispatcher.h"
#include "core/mail/send_fakes.h"
#include "core/mail/smtp_sender.h"
#include "support/temp_dir.h"
#include "smtp_test_server.h"

namespace ambrelo::mail {
namespace {

using namespace std::chrono_literals;
using testkit::RecordingUi;
using testkit::SmtpTestServer;
using ambrelo::test::TempDir;

struct Statuses : SenderEvents {
    std::vector<int> seen;
    void OnStatusChange(int, int status) override { seen.push_back(status); }
    void OnProgress(int, std::int64_t, std::int64_t) override {}
    bool ended() const {
        return !seen.empty() && (seen.back() == kStatusSent || seen.back() == kStatusFailed ||
                                 seen.back() == kStatusCancelled);
    }
};

class SmtpStallTest : public ::testing::Test {
protected:
    // A server silent for `seconds` in `phase` (greeting, rcpt, final, quit).
    void startServer(const std::string& phase, int seconds) {
        const std::vector<std::string> args = {"--stall", phase, "--seconds", std::to_string(seconds)};
        server = std::make_unique<SmtpTestServer>("127.0.0.1", dir.path() + "/server" + std::to_string(++rounds),
                                                  args, "stall_server.py");
        ASSERT_GT(server->port(), 0);
    }
    bool logHas(const std::string& line) const {
        return ("\n" + server->file("log")).find("\n" + line + "\n") != std::string::npos;
    }
    // Runs the posted events until the server's log shows `line`.
    bool waitForLog(const std::string& line) {
        const auto deadline = std::chrono::steady_clock::now() + 20s;
        while (!logHas(line)) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            dispatcher.runUntil([] { return false; }, 20ms);
        }
        return true;
    }
    std::string address() const { return "127.0.0.1:" + std::to_string(server->port()); }

    std::unique_ptr<SmtpSender> makeSender(const SmtpLimits& limits) {
        auto sender = std::make_unique<SmtpSender>(dispatcher);
        sender->setServer(address());
        sender->setLimits(limits);
        sender->setListener(&events);
        return sender;
    }
    static MailMessage message() {
        MailMessage m;
        m.setSender({"anne@example.org", "Anne"});
        m.addTo({"paul@example.org", ""});
        m.setSubject("Vacances");
        m.setTextBody("Bonjour");
        return m;
    }

    TempDir dir;
    int rounds = 0;  // one server folder per case
    std::unique_ptr<SmtpTestServer> server;
    LoopDispatcher dispatcher;
    Statuses events;
};

SmtpLimits shortLimits() {
    SmtpLimits l;
    l.connect = 5s;
    l.reply = 1s;
    l.stall = 1s;
    l.finalReply = 30s;
    l.quit = 1s;
    return l;
}

TEST_F(SmtpStallTest, TheVerdictOnTheWholeMailIsAwaitedLongerThanAnyOtherReply) {
    // The ten minutes of RFC 5321 for the reply to the final ".", while the
    // other phases keep their limits.
    const SmtpLimits defaults;
    EXPECT_EQ(defaults.finalReply, 10min);
    EXPECT_EQ(defaults.reply, 120s);
    EXPECT_EQ(defaults.stall, 60s);
    EXPECT_EQ(defaults.connect, 30s);

    // The same with the limits shortened: a silence three times the other
    // phases' limit only fails outside the final reply.
    struct Case { const char* phase; std::chrono::milliseconds finalReply; bool delivered; };
    for (const Case c : {Case{"final", 30s, true}, Case{"final", 1s, false}, Case{"greeting", 30s, false},
                         Case{"rcpt", 30s, false}}) {
        SCOPED_TRACE(std::string(c.phase) + " " + std::to_string(c.finalReply.count()));
        startServer(c.phase, 3);
        RecordingUi ui;
        AttachmentList list;
        AttachmentWeights weights;
        app::AppState state;
        SmtpLimits limits = shortLimits();
        limits.finalReply = c.finalReply;
        SmtpSender sender(dispatcher);
        sender.setLimits(limits);
        SendFlow flow(sender, ui, list, weights, state);
        MailDraft d;
        d.to = "paul@example.org";
        d.subject = "Vacances";
        d.text = "Bonjour";
        d.account = {address(), "anne", "secret", "Anne", "anne@example.org"};
        flow.SendMail(d);
        ASSERT_TRUE(dispatcher.runUntil([&] { return !flow.isSending(); }, 20s));
        if (c.delivered) {
            EXPECT_EQ(ui.status, "Envoyé avec succès !");
            // Shown while the server thinks, right before the verdict.
            ASSERT_GE(ui.statuses.size(), 2u);
            EXPECT_EQ(ui.statuses[ui.statuses.size() - 2], "Envoi... en attente du serveur");
            EXPECT_TRUE(logHas("accepted"));
        } else {
            EXPECT_EQ(ui.status, "Error 28. Le serveur ne répond pas") << ui.status;
        }
    }
}

// "Arrêter" and closing the send box cut the connection at once, whatever
// the server is doing: the status or the destructor comes back while the
// server is still silent.
TEST_F(SmtpStallTest, StoppingOrClosingNeverWaitsForASilentServer) {
    SmtpLimits patient = shortLimits();
    patient.connect = patient.reply = patient.stall = patient.finalReply = patient.quit = 60s;
    struct Case { const char* phase; bool destroy; int status; };
    const Case cases[] = {
        {"greeting", false, kStatusCancelled}, {"rcpt", false, kStatusCancelled},
        {"final", false, kStatusCancelled},
        // The server took the mail: stopping during QUIT loses nothing.
        {"quit", false, kStatusSent},
        {"greeting", true, 0}, {"final", true, 0}, {"quit", true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.phase) + (c.destroy ? " destroy" : " cancel"));
        startServer(c.phase, 30);
        events.seen.clear();
        std::unique_ptr<SmtpSender> sender = makeSender(patient);
        sender->queue(message(), true);
        ASSERT_TRUE(waitForLog("stall " + std::string(c.phase)));
        if (c.destroy) {
            sender.reset();
        } else {
            sender->cancel();
            ASSERT_TRUE(dispatcher.runUntil([&] { return events.ended(); }, 20s));
            EXPECT_EQ(events.seen.back(), c.status) << sender->errorText(1);
        }
        EXPECT_FALSE(logHas("resume " + std::string(c.phase)));
        sender.reset();
        server.reset();
    }
}

// A server whose reply to STARTTLS is followed by lines it should not have
// sent (a sign of someone injecting commands before the encryption starts):
// the failure says so and shows the reply.
TEST_F(SmtpStallTest, StartTlsReplyWithExtraLinesIsExplained) {
    for (const char* reply : {"220 Go ahead|250 injected", "220-Ready|220 Go ahead|554 injected\r\nX"}) {
        SCOPED_TRACE(reply);
        server = std::make_unique<SmtpTestServer>(
            "127.0.0.1", dir.path() + "/server" + std::to_string(++rounds),
            std::vector<std::string>{"--starttls-reply", reply}, "stall_server.py");
        ASSERT_GT(server->port(), 0);
        const std::unique_ptr<SmtpSender> sender = makeSender(shortLimits());
        sender->queue(message(), true);
        ASSERT_TRUE(dispatcher.runUntil([&] { return events.ended(); }, 20s));
        ASSERT_EQ(events.seen.back(), kStatusFailed);
        const std::string text = sender->errorText(1);
        EXPECT_EQ(text.rfind("Le serveur a ajouté des lignes inattendues à sa réponse à STARTTLS", 0), 0u) << text;
        EXPECT_NE(text.find("Go ahead"), std::string::npos) << text;
        for (char c : text) EXPECT_GE(static_cast<unsigned char>(c), 0x20) << text;
        events.seen.clear();
    }
}

}  // namespace
}  // namespace ambrelo::mail
