/*
 * Tests SendFlow, which checks a draft, asks whether to split heavy attachments into several
 * mails, and configures the sender. It queues the mails one at a time and moves to the next only
 * when the sender reports the previous one sent. Each test builds attachments as sparse files and
 * keeps the weights in step with the list. It then drives the flow by playing sender status events
 * and reads back what RecordingUi recorded.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <limits>

#include "core/app/paths.h"
#include "support/temp_dir.h"
#include "send_fakes.h"

namespace ambrelo::mail {
namespace {

using testkit::RecordingSender;
using testkit::RecordingUi;
using ambrelo::test::TempDir;

MailDraft draft() {
    MailDraft d;
    d.to = "anne@example.org";
    d.cc = "";
    d.subject = "Vacances";
    d.html = "<p>Bonjour</p>";
    d.text = "Bonjour";
    d.account = {"smtp.example.org", "anne", "secret", "Anne Été", "anne@example.org"};
    return d;
}

std::vector<std::string> names(const MailMessage& m) {
    std::vector<std::string> out;
    for (const std::string& p : m.attachments()) out.push_back(app::GetFileName(p));
    return out;
}

class SendFlowTest : public ::testing::Test {
protected:
    // Creates the file, appends it, sets the check on the new last entry and refreshes the
    // weights, which must follow every change to the list.
    std::string add(const std::string& name, std::uint64_t bytes, bool checked = true) {
        const std::string p = dir.sizedFile(name, bytes);
        list.AddAttach(p);
        list.setChecked(list.size() - 1, checked);
        weights.SetTabPoids(list);
        return p;
    }
    // Three checked entries of 2000 ko, one unchecked: two mails when split.
    void threeOf2000() {
        add("a.jpg", 2'000'000);
        add("b.jpg", 2'000'000);
        add("off.jpg", 1'500'000, false);
        add("c.jpg", 2'150'000);
    }

    TempDir dir;
    app::AppState state;
    AttachmentList list;
    AttachmentWeights weights;
    RecordingSender sender;
    RecordingUi ui;
    SendFlow flow{sender, ui, list, weights, state};
};

TEST_F(SendFlowTest, RefusesWithoutRecipientOrAccountField) {
    struct Case { const char* name; void (*edit)(MailDraft&); const char* message; int settings; };
    const Case cases[] = {
        {"empty To", [](MailDraft& d) { d.to = ""; }, "Veuillez entrer une adresse mail !", 0},
        {"only commas", [](MailDraft& d) { d.to = " , ,"; }, "Veuillez entrer une adresse mail !", 0},
        {"server", [](MailDraft& d) { d.account.cmbServer = ""; }, "Veuillez configurer votre boîte d'envoi !", 1},
        {"user", [](MailDraft& d) { d.account.txtUsername = ""; }, "Veuillez configurer votre boîte d'envoi !", 1},
        {"password", [](MailDraft& d) { d.account.txtPassword = ""; }, "Veuillez configurer votre boîte d'envoi !", 1},
        {"name", [](MailDraft& d) { d.account.txtfromname = ""; }, "Veuillez configurer votre boîte d'envoi !", 1},
        {"address", [](MailDraft& d) { d.account.txtfromaddress = ""; }, "Veuillez configurer votre boîte d'envoi !", 1},
    };
    // Each case gets its own sender, UI and flow so that its records start empty; the list,
    // weights and state are shared.
    for (const Case& c : cases) {
        RecordingUi localUi;
        RecordingSender localSender;
        SendFlow local(localSender, localUi, list, weights, state);
        MailDraft d = draft();
        c.edit(d);
        local.SendMail(d);
        // A missing recipient only shows the message, while a missing account field also opens the
        // account settings once. Neither case queues anything or touches the status or progress.
        EXPECT_EQ(localUi.messages, std::vector<std::string>{c.message}) << c.name;
        EXPECT_EQ(localUi.settingsShown, c.settings) << c.name;
        EXPECT_TRUE(localSender.queued.empty()) << c.name;
        EXPECT_TRUE(localUi.statuses.empty()) << c.name;
        EXPECT_FALSE(localUi.progressShown) << c.name;
    }
}

TEST_F(SendFlowTest, AdviceYesSendsNumberedMailsOneAfterAnother) {
    threeOf2000();
    ui.answers = {SplitAnswer::Yes};
    flow.SendMail(draft());

    ASSERT_EQ(ui.questions.size(), 1u);
    // The checked entries weigh 2000, 2000 and 2150 ko, 6150 in all. a and b make 4000, and adding
    // c would reach 6150, which is over 5 Mo, so c starts mail 2.
    EXPECT_EQ(ui.questions[0],
              "Nombre de fichiers joints important|Vous voulez envoyer un courrier qui contient 4 "
              "fichiers qui font au total 6,2 Mo.\r\nPour éviter tout soucis avec votre serveur, "
              "nous vous conseillons d'envoyer 2 courriers séparés afin qu'ils ne dépassent pas "
              "chacun 5 Mo. ");
    // A server with no port gives port 25, security 0 and auth 0, and all of these are set before
    // the first queue call.
    EXPECT_EQ(sender.calls, (std::vector<std::string>{"server smtp.example.org", "port 25", "security 0",
                                                      "user anne", "password secret", "auth 0",
                                                      "queue true"}));
    ASSERT_EQ(sender.queued.size(), 1u);  // mail 2 waits for mail 1
    EXPECT_FALSE(ui.sendEnabled);
    sender.delivered();
    ASSERT_EQ(sender.queued.size(), 2u);
    sender.delivered();

    // Split mails get two spaces and i/n after the subject. Every mail keeps the HTML body and the
    // account's sender address and name.
    EXPECT_EQ(sender.queued[0].subject(), "Vacances  1/2");
    EXPECT_EQ(sender.queued[1].subject(), "Vacances  2/2");
    EXPECT_EQ(names(sender.queued[0]), (std::vector<std::string>{"a.jpg", "b.jpg"}));
    EXPECT_EQ(names(sender.queued[1]), (std::vector<std::string>{"c.jpg"}));
    EXPECT_EQ(sender.queued[1].htmlBody(), "<p>Bonjour</p>");
    EXPECT_EQ(sender.queued[0].sender(), (MailAddress{"anne@example.org", "Anne Été"}));
    // The status shows the start, then for each mail the sender's Queued and its numbered sending
    // text, then success. At the end the progress is hidden and send is enabled again.
    EXPECT_EQ(ui.statuses, (std::vector<std::string>{"En cours...", "Queued", "Envoi du courrier 1/2",
                                                     "Queued", "Envoi du courrier 2/2",
                                                     "Envoyé avec succès !"}));
    EXPECT_FALSE(ui.progressShown);
    EXPECT_TRUE(ui.sendEnabled);
}

TEST_F(SendFlowTest, AdviceNoSendsOneMailAndCancelRestoresThePanes) {
    threeOf2000();
    ui.answers = {SplitAnswer::No};
    flow.SendMail(draft());
    ASSERT_EQ(sender.queued.size(), 1u);
    EXPECT_EQ(sender.queued[0].subject(), "Vacances");
    EXPECT_EQ(names(sender.queued[0]), (std::vector<std::string>{"a.jpg", "b.jpg", "c.jpg"}));
    sender.delivered();
    // With a single mail, the sending text carries no number.
    EXPECT_EQ(ui.statuses[2], "Envoi... ");
    EXPECT_EQ(ui.status, "Envoyé avec succès !");

    RecordingUi cancelUi;
    RecordingSender cancelSender;
    SendFlow cancelFlow(cancelSender, cancelUi, list, weights, state);
    // Cancel queues nothing and leaves the panes as they were before the send.
    cancelUi.answers = {SplitAnswer::Cancel};
    cancelFlow.SendMail(draft());
    EXPECT_TRUE(cancelSender.queued.empty());
    EXPECT_EQ(cancelUi.status, "Poids des fichiers : 0 ko");
    EXPECT_FALSE(cancelUi.progressShown);
    EXPECT_TRUE(cancelUi.sendEnabled);
    EXPECT_FALSE(cancelFlow.isSending());
}

TEST_F(SendFlowTest, LimitLeavesHeavyEntryOutUnlessTheUserWantsOneMail) {
    // Under the limit, the 6000 ko entry is too heavy. Splitting leaves it out, and a and b, 6000
    // ko together, go in separate mails; choosing one mail keeps all three.
    state.IsLimited = true;
    add("big.jpg", 6'000'000);
    add("a.jpg", 3'000'000);
    add("b.jpg", 3'000'000);
    struct Case { SplitAnswer answer; std::vector<std::vector<std::string>> mails; };
    const Case cases[] = {
        {SplitAnswer::Yes, {{"a.jpg"}, {"b.jpg"}}},
        {SplitAnswer::No, {{"big.jpg", "a.jpg", "b.jpg"}}},
    };
    for (const Case& c : cases) {
        RecordingUi localUi;
        RecordingSender localSender;
        SendFlow local(localSender, localUi, list, weights, state);
        localUi.answers = {c.answer};
        local.SendMail(draft());
        for (std::size_t i = 0; i < c.mails.size(); ++i) {
            ASSERT_EQ(localSender.queued.size(), i + 1);
            EXPECT_EQ(names(localSender.queued[i]), c.mails[i]);
            localSender.delivered();
        }
        EXPECT_EQ(localSender.queued.size(), c.mails.size());
        EXPECT_TRUE(localUi.messages.empty());  // the left-out entry is never named
    }

    // One mail without asking: the heavy entry goes silently.
    list.setChecked(2, false);
    flow.SendMail(draft());
    EXPECT_TRUE(ui.questions.empty());
    ASSERT_EQ(sender.queued.size(), 1u);
    EXPECT_EQ(names(sender.queued[0]), (std::vector<std::string>{"a.jpg"}));
}

TEST_F(SendFlowTest, RecipientsResolveThroughPickedContactsOnly) {
    // Names typed in To are matched against TabMailTo and names in Cc against TabMailBcc, with
    // spaces trimmed. A name picked twice gives both addresses in picked order. An unmatched part
    // becomes the address with no name, and empty parts are skipped.
    state.TabMailTo = {{" Anne ", " anne@x.fr "}, {"Anne", "anne2@x.fr"}, {"Paul", "paul@x.fr"}};
    state.TabMailBcc = {{"Zoé", "zoe@x.fr"}};
    MailDraft d = draft();
    d.to = "Anne , bob@x.fr,,Marie, ";
    d.cc = "Zoé, Paul";  // Paul was picked for To, not for Cc
    flow.SendMail(d);
    ASSERT_EQ(sender.queued.size(), 1u);
    EXPECT_EQ(sender.queued[0].to(), (std::vector<MailAddress>{{"anne@x.fr", "Anne"},
                                                               {"anne2@x.fr", "Anne"},
                                                               {"bob@x.fr", ""},
                                                               {"Marie", ""}}));
    EXPECT_EQ(sender.queued[0].cc(), (std::vector<MailAddress>{{"zoe@x.fr", "Zoé"}, {"Paul", ""}}));
    EXPECT_TRUE(sender.queued[0].attachments().empty());
    EXPECT_EQ(sender.queued[0].subject(), "Vacances");
}

TEST_F(SendFlowTest, VanishedAttachmentIsNamedAndTheMailStillGoes) {
    const std::string a = add("a.jpg", 1000);
    const std::string gone = add("gone.jpg", 1000);
    const std::string b = add("b.jpg", 1000);
    std::filesystem::remove(gone);
    std::filesystem::remove(b);
    flow.SendMail(draft());
    // Missing files are listed one per line, in list order, and left out; the rest of the mail
    // still goes.
    EXPECT_EQ(ui.messages, std::vector<std::string>{"Les fichiers suivants ne seront pas envoyés :\r\n" +
                                                    gone + "\r\n" + b + "\r\n"});
    ASSERT_EQ(sender.queued.size(), 1u);
    EXPECT_EQ(sender.queued[0].attachments(), std::vector<std::string>{a});
}

TEST_F(SendFlowTest, ErrorOnMailTwoLeavesMailThreeUnsent) {
    // Three 4000 ko entries make three mails, one entry each.
    for (const char* n : {"a.jpg", "b.jpg", "c.jpg"}) add(n, 4'000'000);
    ui.answers = {SplitAnswer::Yes};
    flow.SendMail(draft());
    sender.delivered();
    // Mail 2 fails: the status shows the sender's code and text, the progress stays visible and
    // send is enabled. Mail 3 is never queued, even when a late Sent arrives.
    sender.code = 535;
    sender.text = "Authentification refusée";
    sender.status(kStatusSending);
    sender.status(kStatusFailed);
    EXPECT_EQ(sender.queued.size(), 2u);
    EXPECT_EQ(ui.status, "Error 535. Authentification refusée");
    EXPECT_TRUE(ui.progressShown);
    EXPECT_TRUE(ui.sendEnabled);
    sender.status(kStatusSent);  // late events of that send change nothing
    EXPECT_EQ(sender.queued.size(), 2u);
}

TEST_F(SendFlowTest, ArreterCancelsAndStopsTheChain) {
    for (const char* n : {"a.jpg", "b.jpg"}) add(n, 4'000'000);
    ui.answers = {SplitAnswer::Yes, SplitAnswer::Yes};
    flow.SendMail(draft());
    sender.status(kStatusSending);
    // Arreter cancels the sender once and hides the progress. After the Cancelled event, the
    // status shows the cancelled text and send is enabled again.
    flow.Arreter();
    EXPECT_EQ(sender.cancels, 1);
    EXPECT_FALSE(ui.progressShown);
    sender.status(kStatusCancelled);
    EXPECT_EQ(ui.status, "Annulé");
    EXPECT_TRUE(ui.sendEnabled);

    // Stopped just as mail 1 went through: mail 2 is not started.
    flow.SendMail(draft());
    // This send uses the second Yes answer; the queue now holds mail 1 of each run.
    ASSERT_EQ(sender.queued.size(), 2u);
    flow.Arreter();
    // A Sent that arrives after Arreter does not start mail 2.
    sender.status(kStatusSent);
    EXPECT_EQ(sender.queued.size(), 2u);
    EXPECT_EQ(ui.status, "Annulé");
}

TEST_F(SendFlowTest, SecondSendWhileSendingIsIgnoredAndLaterMailsReadTheFieldsAgain) {
    for (const char* n : {"a.jpg", "b.jpg"}) add(n, 4'000'000);
    ui.answers = {SplitAnswer::Yes};
    flow.SendMail(draft());
    // A second SendMail during a send queues nothing and asks nothing.
    flow.SendMail(draft());
    EXPECT_EQ(sender.queued.size(), 1u);
    EXPECT_EQ(ui.questions.size(), 1u);

    // Before mail 2, the flow refreshes the draft from the fields. The new subject and To are
    // used, but the first draft's HTML body is kept.
    ui.edited = draft();
    ui.edited.subject = "Corrigé";
    ui.edited.to = "paul@x.fr";
    ui.edited.html = "ignored";
    sender.delivered();
    ASSERT_EQ(sender.queued.size(), 2u);
    EXPECT_EQ(sender.queued[1].subject(), "Corrigé  2/2");
    EXPECT_EQ(sender.queued[1].to(), (std::vector<MailAddress>{{"paul@x.fr", ""}}));
    EXPECT_EQ(sender.queued[1].htmlBody(), "<p>Bonjour</p>");
}

TEST_F(SendFlowTest, ProgressFollowsTheCurrentMailOnly) {
    flow.SendMail(draft());
    const int n = sender.lastNumber();
    // 50 of 200 gives 25. An event for another mail number, or one with a total of 0, leaves the
    // progress unchanged.
    flow.OnProgress(n, 50, 200);
    EXPECT_EQ(ui.progress, 25);
    flow.OnProgress(n + 7, 200, 200);
    flow.OnProgress(n, 10, 0);
    EXPECT_EQ(ui.progress, 25);

    struct Case { std::int64_t sent, total; int percent; };
    constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
    // 21'474'837 times 100 already exceeds a 32-bit int, and kMax minus 1 times 100 would overflow
    // 64 bits, yet the expected results are exact. A sent value above the total gives 100, and a
    // negative one gives 0.
    for (const Case c : {Case{21'474'837, 21'474'837 * 2, 50}, Case{3'000'000'000, 4'000'000'000, 75},
                         Case{kMax - 1, kMax, 99}, Case{kMax / 3, kMax, 33}, Case{5, 4, 100},
                         Case{0, 10, 0}, Case{-1, 10, 0}}) {
        EXPECT_EQ(progressPercent(c.sent, c.total), c.percent) << c.sent << "/" << c.total;
    }
}

}  // namespace
}  // namespace ambrelo::mail
