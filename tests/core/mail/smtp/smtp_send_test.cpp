/*
 * Drives whole sends against a Python SMTP server started in each test, and checks what that
 * server received rather than what the client reports. A test builds a MailDraft, may add random
 * attachments whose bytes are kept in `files`, and runs SendFlow through SmtpSender on a
 * LoopDispatcher until the flow stops sending. The server's parsed facts, its saved attachments
 * and its auth log are then compared with the draft. A self-signed certificate is made once for
 * the whole suite, and every SetUp makes the sender trust it. Some tests call SmtpSender or
 * deliverMail directly to reach stopping, queuing and size checks.
 */
#include <gtest/gtest.h>
#include <ifaddrs.h>
#include <netinet/in.h>
#include <arpa/inet.h>

#include <fcntl.h>
#include <unistd.h>

#include <fstream>
#include <functional>

#include "core/mail/loop_dispatcher.h"
#include "core/mail/send_fakes.h"
#include "core/mail/smtp_sender.h"
#include "core/mail/smtp_transport.h"
#include "support/temp_dir.h"
#include "smtp_test_server.h"

namespace ambrelo::mail {
namespace {

using namespace std::chrono_literals;
using testkit::all;
using testkit::MailFacts;
using testkit::one;
using testkit::RecordingUi;
using testkit::SmtpTestServer;
using ambrelo::test::TempDir;

// Incompressible bytes, so that a file arrives intact only if every byte does.
std::string writeNoise(const std::string& path, std::size_t bytes, std::uint64_t seed) {
    // The whole content is built in memory and returned as well as written, so expectAttachments
    // can compare the server's copy byte for byte.
    std::string data(bytes, '\0');
    // Different seeds give different files, so two attachments swapped or mixed up in transit
    // cannot compare equal by chance.
    std::uint64_t x = seed * 0x9E3779B97F4A7C15ULL + 1;
    for (char& c : data) {
        x ^= x << 13;
        x ^= x >> 7;
        x ^= x << 17;
        // Each byte is the top 8 bits of the state after one shift-xor round.
        c = static_cast<char>(x >> 56);
    }
    std::ofstream(path, std::ios::binary).write(data.data(), static_cast<std::streamsize>(data.size()));
    return data;
}

std::string firstNonLoopbackIpv4() {
    ifaddrs* list = nullptr;
    // Returns empty when the interfaces cannot be listed, so the caller skips instead of failing.
    if (getifaddrs(&list) != 0) return {};
    std::string found;
    // The loop stops at the first match because the condition checks `found`; entries with no
    // address or with a non-IPv4 family are passed over.
    for (ifaddrs* i = list; i && found.empty(); i = i->ifa_next) {
        if (!i->ifa_addr || i->ifa_addr->sa_family != AF_INET) continue;
        char text[INET_ADDRSTRLEN] = {};
        inet_ntop(AF_INET, &reinterpret_cast<sockaddr_in*>(i->ifa_addr)->sin_addr, text, sizeof text);
        if (std::string(text).rfind("127.", 0) != 0) found = text;
    }
    freeifaddrs(list);
    return found;
}

// Stops the send at its first progress, as a user pressing "Arrêter" would.
class StoppingUi : public RecordingUi {
public:
    std::function<void()> stop;
    void setProgressValue(int percent) override {
        RecordingUi::setProgressValue(percent);
        // std::exchange clears `stop` before calling it, so the callback runs at most once even if
        // stopping reports progress again; a progress of 0 never triggers it.
        if (percent > 0 && stop) std::exchange(stop, nullptr)();
    }
};

class SmtpSendTest : public ::testing::Test {
protected:
    // Frees the certificate folder shared by all tests of the suite, after the last test has run.
    static void TearDownTestSuite() {
        delete s_certs;
        s_certs = nullptr;
    }

    // Starts the server; false when it could not listen (then `server` is
    // left without a port).
    bool tryStartServer(std::vector<std::string> extra, const std::string& host, bool tls) {
        // `extra` is taken by value, so appending the certificate and key paths does not touch the
        // caller's list; with `tls` false the server gets no certificate.
        if (tls) {
            extra.insert(extra.end(), {"--cert", s_certs->path() + "/cert.pem", "--key",
                                       s_certs->path() + "/key.pem"});
        }
        server = std::make_unique<SmtpTestServer>(host, dir.path() + "/received", extra);
        // Set even when listening failed, in which case it ends in ":0".
        serverAddress = host + ":" + std::to_string(server->port());
        return server->port() > 0;
    }
    void startServer(std::vector<std::string> extra = {}, const std::string& host = "127.0.0.1",
                     bool tls = true) {
        ASSERT_TRUE(tryStartServer(std::move(extra), host, tls));
    }

    // The account fields are, in order, server address, user, password, sender name and sender
    // address, as the facts checked in the first test show.
    MailDraft draft() const {
        MailDraft d;
        d.to = "Paul, zoe@example.org";
        d.cc = "Marc";
        d.subject = "Vacances d'été";
        d.html = "<p>Bonjour à tous</p>";
        d.text = "Bonjour à tous";
        d.account = {serverAddress, "anne", "secret", "Anne Élise", "anne@example.org"};
        return d;
    }

    std::string addNoise(const std::string& name, std::size_t bytes) {
        const std::string path = dir.path() + "/" + name;
        // Since C++17 the right side of an assignment is evaluated first, so `files.size()` is
        // read before `files[name]` adds the entry: the first file gets seed 1, the second seed 2.
        files[name] = writeNoise(path, bytes, files.size() + 1);
        list.AddAttach(path);
        // The weights are recomputed after every addition so that the flow sees the current total
        // when it decides whether to offer a split.
        weights.SetTabPoids(list);
        return path;
    }

    bool send(const MailDraft& d) {
        flow.SendMail(d);
        // Pumps posted events for at most 120 s until the flow reports it is no longer sending;
        // callers assert on this result to tell a finished send from a timeout.
        return dispatcher.runUntil([this] { return !flow.isSending(); }, 120s);
    }

    void expectAttachments(int mail, const std::vector<std::string>& names) {
        const MailFacts facts = server->facts(mail);
        std::vector<std::string> got;
        // The server writes each attachment as "name|type|encoding", for example
        // "b.jpg|image/jpeg|base64", so the part before the first '|' is the name; the order must
        // match `names`.
        for (const std::string& a : all(facts, "attachment")) got.push_back(a.substr(0, a.find('|')));
        EXPECT_EQ(got, names) << "mail " << mail;
        for (const std::string& n : names) {
            EXPECT_TRUE(server->attachmentBytes(mail, n) == files[n]) << n << " differs in mail " << mail;
        }
    }

    // Created by the first SetUp and kept until TearDownTestSuite, so openssl runs once per suite
    // rather than once per test.
    static TempDir* s_certs;
    TempDir dir;
    std::unique_ptr<SmtpTestServer> server;
    std::string serverAddress;
    std::map<std::string, std::string> files;

    // Members are built in declaration order, so the dispatcher, state, list, weights and ui must
    // come before the sender and the flow that take them; they are destroyed in reverse, the flow
    // first.
    LoopDispatcher dispatcher;
    app::AppState state;
    AttachmentList list;
    AttachmentWeights weights;
    StoppingUi ui;
    SmtpSender sender{dispatcher};
    SendFlow flow{sender, ui, list, weights, state};

    void SetUp() override {
        if (!s_certs) {
            s_certs = new TempDir;
            // A failed certificate aborts this test, and s_certs stays allocated but empty, so
            // later tests trust a missing file.
            ASSERT_TRUE(testkit::makeCertificate(s_certs->path()));
        }
        sender.setTrustedCertificates(s_certs->path() + "/cert.pem");
        // TabMailTo resolves the "Paul" typed in To, and TabMailBcc resolves the "Marc" typed in
        // Cc, as the "to" and "cc" facts of the first test show.
        state.TabMailTo = {{"Paul", "paul@example.org"}};
        state.TabMailBcc = {{"Marc", "marc@example.org"}};
    }
};
// Static member definition; it starts null so that the first SetUp makes the certificate.
TempDir* SmtpSendTest::s_certs = nullptr;

TEST_F(SmtpSendTest, SplitAnsweredYesArrivesAsNumberedMailsOverStartTls) {
    startServer();
    addNoise("Été à Nice.jpg", 2'000'000);
    addNoise("b.jpg", 2'000'000);
    addNoise("c.png", 2'000'000);
    // The single answer is given to the split question; three 2 MB files then arrive as two mails,
    // holding two files and one file.
    ui.answers = {SplitAnswer::Yes};
    ASSERT_TRUE(send(draft()));

    const std::string waiting = "Envoi... en attente du serveur";
    // One "Queued", one numbered sending status and one wait for the server per mail, then a
    // single success at the end.
    EXPECT_EQ(ui.statuses, (std::vector<std::string>{"En cours...", "Queued", "Envoi du courrier 1/2", waiting,
                                                     "Queued", "Envoi du courrier 2/2", waiting,
                                                     "Envoyé avec succès !"}));
    ASSERT_EQ(server->received(), 2);
    expectAttachments(1, {"Été à Nice.jpg", "b.jpg"});
    expectAttachments(2, {"c.png"});
    // The part number is added after two spaces.
    EXPECT_EQ(one(server->facts(2), "subject"), "Vacances d'été  2/2");

    const MailFacts m = server->facts(1);
    EXPECT_EQ(one(m, "subject"), "Vacances d'été  1/2");
    EXPECT_EQ(one(m, "tls"), "1");
    EXPECT_EQ(one(m, "auth_user"), "anne");
    EXPECT_NE(server->authLog().find("tls=1"), std::string::npos);
    // No authentication was attempted on the clear connection before STARTTLS.
    EXPECT_EQ(server->authLog().find("tls=0"), std::string::npos);  // never before STARTTLS
    EXPECT_EQ(one(m, "from"), "Anne Élise|anne@example.org");
    EXPECT_EQ(one(m, "mail_from"), "anne@example.org");
    // A name resolved from the address book is sent with its address, while the bare address goes
    // with an empty name.
    EXPECT_EQ(all(m, "to"), (std::vector<std::string>{"Paul|paul@example.org", "|zoe@example.org"}));
    EXPECT_EQ(all(m, "cc"), std::vector<std::string>{"Marc|marc@example.org"});
    // The envelope recipients include the Cc address once each, in To then Cc order.
    EXPECT_EQ(all(m, "rcpt"),
              (std::vector<std::string>{"paul@example.org", "zoe@example.org", "marc@example.org"}));
    EXPECT_EQ(all(m, "multipart"), (std::vector<std::string>{"multipart/mixed", "multipart/alternative"}));
    // rfind at 0 checks for a prefix, because the parsed body may end with a line break.
    EXPECT_EQ(one(m, "plain").rfind("Bonjour à tous", 0), 0u) << one(m, "plain");
    EXPECT_EQ(one(m, "html").rfind("<p>Bonjour à tous</p>", 0), 0u) << one(m, "html");
    EXPECT_EQ(one(m, "plain_charset"), "utf-8");
    EXPECT_EQ(one(m, "html_charset"), "utf-8");
    EXPECT_EQ(all(m, "attachment")[0], "Été à Nice.jpg|image/jpeg|base64");
    EXPECT_EQ(all(m, "attachment_type_name")[0], "Été à Nice.jpg");
    EXPECT_NE(one(m, "date"), "");
    EXPECT_NE(one(m, "message_id").find("@example.org>"), std::string::npos);
    // The progress display is hidden again once the send is over.
    EXPECT_FALSE(ui.progressShown);
}

TEST_F(SmtpSendTest, SplitAnsweredNoArrivesAsOneMail) {
    startServer();
    addNoise("a.jpg", 2'000'000);
    addNoise("b.jpg", 2'000'000);
    addNoise("c.jpg", 2'000'000);
    ui.answers = {SplitAnswer::No};
    ASSERT_TRUE(send(draft()));
    EXPECT_EQ(ui.status, "Envoyé avec succès !");
    // Without a split, the unnumbered sending status appears instead of "Envoi du courrier n/m".
    EXPECT_NE(std::find(ui.statuses.begin(), ui.statuses.end(), "Envoi... "), ui.statuses.end());
    ASSERT_EQ(server->received(), 1);
    EXPECT_EQ(one(server->facts(1), "subject"), "Vacances d'été");
    expectAttachments(1, {"a.jpg", "b.jpg", "c.jpg"});
}

TEST_F(SmtpSendTest, Port465SpeaksTlsFromTheFirstByte) {
    // This test asks for port 465 itself, which may already be in use or need privileges; the test
    // is skipped rather than failed when the server cannot listen there.
    if (!tryStartServer({"--implicit-tls", "--port", "465"}, "127.0.0.1", true)) {
        GTEST_SKIP() << "port 465 is taken or needs privileges here";
    }
    addNoise("a.jpg", 10'000);
    ASSERT_TRUE(send(draft()));
    EXPECT_EQ(ui.status, "Envoyé avec succès !");
    ASSERT_EQ(server->received(), 1);
    EXPECT_EQ(one(server->facts(1), "tls"), "1");
    expectAttachments(1, {"a.jpg"});
}

TEST_F(SmtpSendTest, ClosingTheSendBoxDuringASendStopsItCleanly) {
    startServer();
    addNoise("big.jpg", 30'000'000);
    // A loop and a sender of the test's own, so destroying the sender mid-send does not touch the
    // fixture's sender and flow.
    LoopDispatcher loop;
    auto closing = std::make_unique<SmtpSender>(loop);
    closing->setTrustedCertificates(s_certs->path() + "/cert.pem");
    closing->setServer(serverAddress);
    closing->setUserName("anne");
    closing->setPassword("secret");
    MailMessage m;
    m.setSender({"anne@example.org", "Anne"});
    m.addTo({"paul@example.org", ""});
    m.addAttachment(dir.path() + "/big.jpg");
    struct Progress : SenderEvents {
        bool moving = false;
        void OnStatusChange(int, int) override {}
        // Records only that some bytes went out, meaning the destruction below happens during the
        // transfer.
        void OnProgress(int, std::int64_t sent, std::int64_t) override { moving = moving || sent > 0; }
    } events;
    closing->setListener(&events);
    closing->queue(m, true);
    // `events` is declared before `closing`'s reset and outlives it, so callbacks posted before
    // the reset still point at a live object.
    ASSERT_TRUE(loop.runUntil([&] { return events.moving; }, 60s));
    const auto start = std::chrono::steady_clock::now();
    closing.reset();
    // Destruction must cut the connection instead of finishing a 30 MB upload or waiting on the
    // server.
    EXPECT_LT(std::chrono::steady_clock::now() - start, 10s);
    // Events the destroyed sender posted earlier are drained here; they must not reach the
    // listener or crash.
    loop.runPending();  // events still posted reach nobody
    EXPECT_EQ(server->received(), 0);
}

TEST_F(SmtpSendTest, MailQueuedWithFalseWaitsForTheNextQueue) {
    startServer();
    sender.setServer(serverAddress);
    sender.setUserName("anne");
    sender.setPassword("secret");
    struct Statuses : SenderEvents {
        std::vector<std::pair<int, int>> seen;
        void OnStatusChange(int n, int s) override { seen.emplace_back(n, s); }
        void OnProgress(int, std::int64_t, std::int64_t) override {}
    } events;
    sender.setListener(&events);
    MailMessage m;
    m.setSender({"anne@example.org", ""});
    m.addTo({"paul@example.org", ""});
    m.setSubject("held");
    // Queued with false, the mail is only held: the window below shows a single Queued status and
    // nothing sent.
    const int held = sender.queue(m, false);
    // A predicate that never holds just pumps events for the full 500 ms.
    dispatcher.runUntil([] { return false; }, 500ms);
    EXPECT_EQ(events.seen, (std::vector<std::pair<int, int>>{{held, kStatusQueued}}));
    EXPECT_EQ(server->received(), 0);

    m.setSubject("now");
    const int now = sender.queue(m, true);
    // Queuing with true sends the held mail first, then the new one; eight status changes in all,
    // counting the first Queued, mark both as finished.
    ASSERT_TRUE(dispatcher.runUntil([&] { return server->received() == 2 && events.seen.size() == 8; }, 60s));
    EXPECT_EQ(one(server->facts(1), "subject"), "held");
    EXPECT_EQ(one(server->facts(2), "subject"), "now");
    EXPECT_EQ(events.seen.back(), std::make_pair(now, static_cast<int>(kStatusSent)));
}

TEST_F(SmtpSendTest, WrongPasswordFailsWithTheServerReply) {
    startServer();
    MailDraft d = draft();
    // txtPassword is the third field of the account set in draft().
    d.account.txtPassword = "wrong";
    ASSERT_TRUE(send(d));
    EXPECT_EQ(ui.status.rfind("Error 535. Identifiant ou mot de passe refusé", 0), 0u) << ui.status;
    EXPECT_EQ(server->received(), 0);
    // After a failure the send button is enabled again so the user can retry.
    EXPECT_TRUE(ui.sendEnabled);
}

TEST_F(SmtpSendTest, ErrorOnMailTwoLeavesMailThreeUnsent) {
    // The server rejects the second mail it is given.
    startServer({"--reject-nth", "2"});
    // Three 4 MB files split into three mails, one file each, as the absence of "3/3" below
    // implies.
    for (const char* n : {"a.jpg", "b.jpg", "c.jpg"}) addNoise(n, 4'000'000);
    ui.answers = {SplitAnswer::Yes};
    ASSERT_TRUE(send(draft()));
    EXPECT_EQ(ui.status.rfind("Error 554. ", 0), 0u) << ui.status;
    EXPECT_EQ(server->received(), 1);
    // The server writes nothing for a third mail, because the client stops after the error on the
    // second.
    EXPECT_FALSE(std::filesystem::exists(dir.path() + "/received/3.txt"));
    EXPECT_EQ(std::find(ui.statuses.begin(), ui.statuses.end(), "Envoi du courrier 3/3"), ui.statuses.end());
}

TEST_F(SmtpSendTest, ArreterDuringALargeMailCancelsIt) {
    startServer();
    addNoise("big.jpg", 30'000'000);
    // Calls Arreter from inside the first progress report with a non-zero value, partway through
    // the 30 MB attachment.
    ui.stop = [this] { flow.Arreter(); };
    ASSERT_TRUE(send(draft()));
    EXPECT_EQ(ui.status, "Annulé");
    EXPECT_FALSE(ui.progressShown);
    EXPECT_EQ(server->received(), 0);
}

TEST_F(SmtpSendTest, TypedLineBreaksNeverBecomeHeadersOrCommands) {
    startServer();
    state.TabMailTo = {{"Pa\r\nX-Evil: 1ul", "paul@example.org"}};
    MailDraft d = draft();
    d.to = "Pa\r\nX-Evil: 1ul";
    d.cc = "";
    d.subject = "Salut\r\nBcc: victim@example.org";
    d.account.txtfromname = "Anne\nX-Injected: yes";
    ASSERT_TRUE(send(d));
    ASSERT_EQ(server->received(), 1) << ui.status;
    const MailFacts m = server->facts(1);
    for (const std::string& h : all(m, "header")) {
        EXPECT_TRUE(h != "Bcc" && h != "X-Evil" && h != "X-Injected") << h;
    }
    // The CR LF typed in the subject arrives as two spaces, so the would-be Bcc line stays inside
    // the subject text.
    EXPECT_EQ(one(m, "subject"), "Salut  Bcc: victim@example.org");
    EXPECT_EQ(all(m, "rcpt"), std::vector<std::string>{"paul@example.org"});

    // An address with a line break would be a second SMTP command: refused.
    MailDraft bad = draft();
    // Here the break is inside the address, not a display name, so the send is refused with error
    // 1001 before anything reaches the server.
    bad.to = "bob@example.org\r\nRCPT TO:<victim@example.org>";
    ASSERT_TRUE(send(bad));
    EXPECT_EQ(ui.status.rfind("Error 1001. Adresse invalide", 0), 0u) << ui.status;
    // Still only the first mail of this test.
    EXPECT_EQ(server->received(), 1);
}

TEST_F(SmtpSendTest, PasswordGoesInClearOnlyToThisMachine) {
    // The server must listen on an address other than loopback for the client to treat it as
    // remote.
    const std::string outside = firstNonLoopbackIpv4();
    if (outside.empty()) GTEST_SKIP() << "no non-loopback address to listen on";
    // tls false gives the server no certificate, so it offers no STARTTLS.
    startServer({}, outside, false);
    ASSERT_TRUE(send(draft()));
    EXPECT_EQ(ui.status.rfind("Error 64. Le serveur ne propose pas de connexion chiffrée", 0), 0u)
        << ui.status;
    // An empty auth log shows that no credentials were sent to the remote server.
    EXPECT_EQ(server->authLog(), "");
    EXPECT_EQ(server->received(), 0);

    // The first server is destroyed before the second starts.
    server.reset();
    startServer({}, "127.0.0.1", false);
    ASSERT_TRUE(send(draft()));
    EXPECT_EQ(ui.status, "Envoyé avec succès !");
    EXPECT_EQ(server->received(), 1);
    EXPECT_EQ(one(server->facts(1), "tls"), "0");
}

}  // namespace
}  // namespace ambrelo::mail

namespace ambrelo::mail {
namespace {

// A mail whose data ends early or runs long is dropped, never sent cut.
TEST_F(SmtpSendTest, DataThatDoesNotMatchItsSizeIsNeverSent) {
    startServer();
    const std::string path = dir.path() + "/mail.eml";
    // The file holds 20 bytes: "Subject: x", CR LF, CR LF, "body", CR LF.
    std::ofstream(path, std::ios::binary) << "Subject: x\r\n\r\nbody\r\n";
    const std::uint64_t length = std::filesystem::file_size(path);
    struct Case { std::uint64_t size; bool complete; };
    // With length 20 the cases declare 120 bytes, 17 bytes, or the right 20 bytes with a source
    // that reports itself incomplete; each must fail.
    for (const Case c : {Case{length + 100, true}, Case{length - 3, true}, Case{length, false}}) {
        // A fresh descriptor per case, closed after each delivery whatever its outcome.
        const int fd = ::open(path.c_str(), O_RDONLY);
        SmtpDelivery d;
        d.endpoint = *parseSmtpServer(serverAddress, 25);
        d.user = "anne";
        d.password = "secret";
        d.caFile = s_certs->path() + "/cert.pem";
        d.from = "anne@example.org";
        d.recipients = {"paul@example.org"};
        d.fd = fd;
        d.size = c.size;
        d.sourceComplete = [&c] { return c.complete; };
        const Result<void> r = deliverMail(d, [](std::uint64_t, std::uint64_t) { return true; });
        ::close(fd);
        ASSERT_FALSE(r.ok()) << c.size;
        // All three mismatches report the same source error, and the server stores nothing.
        EXPECT_EQ(r.error().code, kErrorSource);
    }
    EXPECT_EQ(server->received(), 0);
}

}  // namespace
}  // namespace ambrelo::mail

namespace ambrelo::mail {
namespace {

// Text typed in the fields that happens to look like an RFC 2047 encoded
// word is not decoded into something else on the way.
TEST_F(SmtpSendTest, TextThatLooksEncodedArrivesAsTyped) {
    startServer();
    // Only the literal text matters: it has the shape of an encoded word, and it must arrive
    // unchanged.
    const std::string hack = "=?utf-8?B?SGFjaw==?=";
    // Long enough to be folded, with one encoded-word shape in the middle and another near the
    // end.
    const std::string longName = "Vacances d'été =?iso-8859-1?q?caf=E9?= à Nice " + hack + " et la suite";
    addNoise(hack + ".jpg", 1000);
    addNoise(longName + ".jpg", 1000);
    // The address-book name holds the same text, so resolving the To field keeps it in the display
    // name.
    state.TabMailTo = {{"Paul " + hack, "paul@example.org"}};
    MailDraft d = draft();
    d.to = "Paul " + hack;
    d.cc = "";
    d.subject = longName;
    d.account.txtfromname = hack;
    ASSERT_TRUE(send(d));
    ASSERT_EQ(server->received(), 1) << ui.status;
    const MailFacts m = server->facts(1);
    EXPECT_EQ(one(m, "subject"), longName);
    EXPECT_EQ(one(m, "from"), hack + "|anne@example.org");
    EXPECT_EQ(one(m, "to"), "Paul " + hack + "|paul@example.org");
    expectAttachments(1, {hack + ".jpg", longName + ".jpg"});
    // The file names must also survive as typed in the Content-Type name parameter.
    EXPECT_EQ(all(m, "attachment_type_name"), (std::vector<std::string>{hack + ".jpg", longName + ".jpg"}));
}

}  // namespace
}  // namespace ambrelo::mail
