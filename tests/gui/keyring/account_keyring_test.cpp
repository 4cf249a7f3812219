// The account dialog against real keyrings, one mode per run (run.sh):
// gnome-keyring in a private session, a Secret Service that never answers,
// and no session bus at all.
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QtTest>

#include "account_test_support.h"
#include "core/mail/attachment_list.h"
#include "core/mail/attachment_weights.h"
#include "core/mail/loop_dispatcher.h"
#include "core/app/misc_ini.h"
#include "core/mail/send_fakes.h"
#include "core/mail/send_flow.h"
#include "core/mail/smtp/smtp_test_server.h"
#include "core/mail/smtp_sender.h"
#include "core/mail/settings_test_support.h"
#include "gui/app/frm_bkg.h"
#include "gui/mail/frm_options.h"

using namespace ambrelo;
using namespace ambrelo::gui;
using namespace ambrelo::gui::test;

namespace {

// Each test skips unless this variable names its mode, so a run exercises only the test written
// for the keyring it was started beside; with the variable unset no mode matches and every test
// skips.
bool modeIs(const char* mode) { return qgetenv("AMBRELO_KEYRING_MODE") == mode; }

// The program's own store for the platform, so each test talks to whatever keyring the session
// offers: a real one, a silent one or none.
std::shared_ptr<mail::SecretStore> systemKeyring() { return mail::makeSystemSecretStore(); }

// What the silent Secret Service was asked, one method a line.
QStringList silentServiceCalls()
{
    // A log that cannot be opened, including one that does not exist yet, reads as an empty list,
    // which the tests take as "nothing asked yet".
    QFile log(QString::fromLocal8Bit(qgetenv("AMBRELO_SILENT_LOG")));
    if (!log.open(QIODevice::ReadOnly)) {
        return {};
    }
    // Blank lines are dropped, so a trailing newline adds no empty entry.
    QStringList calls = QString::fromUtf8(log.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // Entries reading "owned" are not counted, so the size compared before and after a dialog
    // opens grows only with calls made to the service.
    calls.removeAll(QStringLiteral("owned"));
    return calls;
}

// Fields in the order server, user name, password, sender name, sender address; the password mixes
// non-ASCII letters, quotes, a semicolon and an equals sign so that any loss in quoting or
// encoding shows up in the comparison after the round trip, and it contains the word the file test
// searches for.
const mail::MailAccount kTyped{"smtp.keyring.example:587", "kim", "pâté € \"secret\" ; =", "Kim Lê",
                               "kim@keyring.example"};

// Fills every field of the account dialog and presses OK; the dialog must then be hidden, which is
// how acceptance shows.
void typeAndConfirm(AccountFixture& f, const mail::MailAccount& account)
{
    f.forms->showAccountDialog(nullptr, false);
    frmOptions& dialog = f.dialog();
    retype(*dialog.cmbServer, QString::fromStdString(account.cmbServer));
    retype(*dialog.txtUsername, QString::fromStdString(account.txtUsername));
    retype(*dialog.txtPassword, QString::fromStdString(account.txtPassword));
    retype(*dialog.txtfromname, QString::fromStdString(account.txtfromname));
    retype(*dialog.txtfromaddress, QString::fromStdString(account.txtfromaddress));
    QTest::mouseClick(dialog.cmdOK, Qt::LeftButton);
    QVERIFY(!dialog.isVisible());
}

// The widget as the program builds it, with the account dialog of `forms`.
std::unique_ptr<frmBkg> startWidget(AccountFixture& f)
{
    // The forms use the fixture's secret store, and the widget reaches settings only through the
    // two callbacks wired here, so starting the widget loads the account through these forms.
    f.forms = std::make_unique<AccountForms>(nullptr, f.secrets);
    WidgetServices services;
    AccountForms* forms = f.forms.get();
    services.loadOptions = [forms](app::AppState& state) { forms->load(state); };
    services.unloadForms = [forms] { forms->unload(); };
    auto widget = std::make_unique<frmBkg>(f.state, services, std::vector<std::string>{});
    // Set before Form_Load so the zero interval is already in force when the widget starts.
    widget->Timer1.setInterval(0);
    widget->Form_Load();
    return widget;
}

// The pointer over the cancel button and away again: the widget follows.
void widgetFollowsThePointer(frmBkg& widget)
{
    // The first point lies away from the cancel button and the second over it; QTRY is needed
    // because the hover state changes through queued events, which proves the event loop is not
    // blocked by an unanswered keyring call.
    QTest::mouseMove(&widget, QPoint(250, 300));
    QVERIFY(!widget.HoverCancel);
    QTest::mouseMove(&widget, QPoint(400, 440));
    QTRY_VERIFY(widget.HoverCancel);
    QTest::mouseMove(&widget, QPoint(250, 300));
    QTRY_VERIFY(!widget.HoverCancel);
}

}  // namespace

class AccountKeyringTest : public QObject {
    Q_OBJECT
private slots:
    void passwordComesBackFromGnomeKeyringNotTheFile();
    void startDoesNotWaitForASilentKeyring();
    void dialogWorksWhileTheKeyringIsSilent();
    void withoutKeyringTheRunKeepsThePassword();
};

void AccountKeyringTest::passwordComesBackFromGnomeKeyringNotTheFile()
{
    if (!modeIs("gnome")) {
        QSKIP("runs inside the gnome-keyring session only");
    }
    // Real keyring: the password must land there and nowhere in the settings file.
    AccountFixture f(systemKeyring());
    f.start();
    typeAndConfirm(f, kTyped);
    // Storing is asynchronous; up to 30 seconds are allowed for it to finish before the file is
    // examined.
    QTRY_VERIFY_WITH_TIMEOUT(!f.forms->keyringBusy(), 30000);
    // Searching the raw bytes catches the password under any key, not just the one read next.
    const std::string file = testing_support::readBytes(f.ini());
    QVERIFY(file.find("secret") == std::string::npos);
    QCOMPARE(app::ReadIni(f.ini(), "Account", "txtPassword"), std::string());
    QCOMPARE(app::ReadIni(f.ini(), "Account", "txtUsername"), std::string("kim"));

    // The second start reads the settings back from disk; until the keyring answers, the account
    // holds no password.
    f.start();  // the settings as the next start reads them
    QCOMPARE(f.forms->currentAccount().txtPassword, std::string());
    std::optional<mail::MailAccount> fetched;
    // The callback runs when the keyring answers, so the test waits for it rather than checking at
    // once.
    f.forms->fetchAccount([&](const mail::MailAccount& account) { fetched = account; });
    QTRY_VERIFY_WITH_TIMEOUT(fetched.has_value(), 30000);
    QCOMPARE(*fetched, kTyped);
    QCOMPARE(f.dialog().txtPassword->text(), QString::fromStdString(kTyped.txtPassword));
    // Removes the stored entry from the keyring, and the removal must report success.
    QVERIFY(f.secrets->erase(mail::SecretKey{kTyped.cmbServer, kTyped.txtUsername}));
}

// An older settings file still holds the password: the start hands it to the
// keyring, which never answers, and the widget follows the pointer while
// that question is still out.
void AccountKeyringTest::startDoesNotWaitForASilentKeyring()
{
    if (!modeIs("silent")) {
        QSKIP("runs beside the silent Secret Service only");
    }
    AccountFixture f(systemKeyring());
    // CRLF lines as an older settings file has them, with the password still in plain text;
    // starting from it sends the password to the keyring.
    testing_support::writeBytes(f.ini(), "[Account]\r\ncmbServer=smtp.old.example\r\ntxtPassword=legacy\r\n"
                                         "txtUsername=bob\r\n[Options]\r\nIsNotMyMail=False\r\n");
    auto widget = startWidget(f);
    QTRY_VERIFY(widget->slideInDone());
    // Checked right after the slide-in: the store request to the silent service is still
    // outstanding.
    QVERIFY(f.forms->keyringBusy());
    QTRY_VERIFY(!silentServiceCalls().isEmpty());  // the question reached the service
    widgetFollowsThePointer(*widget);
    QVERIFY(f.forms->keyringBusy());  // ...and is still unanswered
    // Until the keyring answers, the account keeps the password read from the file.
    QCOMPARE(f.forms->currentAccount().txtPassword, std::string("legacy"));
    f.state.TabWebCopies.clear();
    widget->close();
}

void AccountKeyringTest::dialogWorksWhileTheKeyringIsSilent()
{
    if (!modeIs("silent")) {
        QSKIP("runs beside the silent Secret Service only");
    }
    AccountFixture f(systemKeyring());
    // No password in this file, so starting needs nothing from the keyring.
    testing_support::writeBytes(f.ini(), "[Account]\r\ncmbServer=smtp.x.example\r\ntxtUsername=zoe\r\n"
                                         "[Options]\r\nIsNotMyMail=False\r\n");
    auto widget = startWidget(f);
    QTRY_VERIFY(widget->slideInDone());
    QVERIFY(!f.forms->keyringBusy());  // nothing needed the password yet

    // Counted before the dialog opens so that only calls caused by opening it are measured.
    const qsizetype before = silentServiceCalls().size();
    f.forms->showAccountDialog(nullptr, false);
    frmOptions& dialog = f.dialog();
    QVERIFY(dialog.isVisible());
    QVERIFY(f.forms->keyringBusy());
    // Opening the dialog starts a password lookup; while it is out, the password field shows a
    // placeholder.
    QVERIFY(!dialog.txtPassword->placeholderText().isEmpty());  // the field says it is waiting
    QTRY_VERIFY(silentServiceCalls().size() > before);

    retype(*dialog.txtPassword, QStringLiteral("typed meanwhile"));
    retype(*dialog.txtfromname, QStringLiteral("Zoé"));
    retype(*dialog.txtfromaddress, QStringLiteral("zoe@x.example"));
    QTest::mouseClick(dialog.cmdOK, Qt::LeftButton);
    QVERIFY(!dialog.isVisible());
    // The fields that are not secret are written to the file at once, even though the keyring has
    // not answered.
    QCOMPARE(app::ReadIni(f.ini(), "Account", "txtfromname"), std::string("Zoé"));
    widgetFollowsThePointer(*widget);
    QVERIFY(f.forms->keyringBusy());  // the lookup and the store are both still out

    bool fetched = false;
    // No wait follows: the callback has already run by the time fetchAccount returns, with the
    // password typed during the lookup.
    f.forms->fetchAccount([&](const mail::MailAccount& account) {
        fetched = account.txtPassword == "typed meanwhile";
    });
    QVERIFY(fetched);  // a send goes on with what was typed, at once
    f.state.TabWebCopies.clear();
    widget->close();
}

// No keyring: the user is told once, and a send of this run still
// authenticates with the typed password against a real server.
void AccountKeyringTest::withoutKeyringTheRunKeepsThePassword()
{
    if (!modeIs("absent")) {
        QSKIP("runs with no session bus only");
    }
    // A fresh certificate in a temporary folder; the server below accepts only this user and
    // password, so a delivery proves that authentication succeeded.
    ambrelo::test::TempDir certs;
    QVERIFY(mail::testkit::makeCertificate(certs.path()));
    const mail::MailAccount typed{"", "kim", "pâté € \"secret\" ; =", "Kim Lê", "kim@keyring.example"};
    mail::testkit::SmtpTestServer server("127.0.0.1", certs.path() + "/received",
                                         {"--cert", certs.path() + "/cert.pem", "--key", certs.path() + "/key.pem",
                                          "--user", typed.txtUsername, "--password", typed.txtPassword});
    // A port of zero or less means the server did not start.
    QVERIFY(server.port() > 0);
    mail::MailAccount account = typed;
    account.cmbServer = "127.0.0.1:" + std::to_string(server.port());

    AccountFixture f(systemKeyring());
    // The settings trust the test certificate, so the sender accepts the local server's TLS.
    testing_support::writeBytes(f.ini(), "[Options]\r\nIsNotMyMail=False\r\nTrustedCertificates=" + certs.path() +
                                             "/cert.pem\r\n");
    f.start();
    QString notice;
    int notices = 0;
    // The account is confirmed twice and every message box is counted; exactly one across both
    // rounds shows the user is told only once per run.
    for (int round = 0; round < 2; ++round) {
        auto watch = onNextModal([&](QWidget& box) {
            if (auto* message = qobject_cast<QMessageBox*>(&box)) {
                notice = message->text();
                ++notices;
            }
        });
        typeAndConfirm(f, account);
        QTRY_VERIFY_WITH_TIMEOUT(!f.forms->keyringBusy(), 30000);
        // A short pause so that a second notice, if one came, would open inside this round's
        // watch.
        QTest::qWait(100);
    }
    QCOMPARE(notices, 1);
    QVERIFY(notice.contains(QStringLiteral("trousseau de clés")));
    QCOMPARE(app::ReadIni(f.ini(), "Account", "txtPassword"), std::string());

    // With no keyring, the password comes back from this run's memory, since the file has none.
    std::optional<mail::MailAccount> fetched;
    f.forms->fetchAccount([&](const mail::MailAccount& a) { fetched = a; });
    QTRY_VERIFY(fetched.has_value());
    QCOMPARE(*fetched, account);

    // The send runs on a loop dispatcher driven below for up to 60 seconds, until the flow is no
    // longer sending.
    mail::LoopDispatcher loop;
    mail::SmtpSender sender(loop);
    sender.setTrustedCertificates(f.forms->trustedCertificates());
    mail::testkit::RecordingUi ui;
    mail::AttachmentList attachments;
    mail::AttachmentWeights weights;
    mail::SendFlow flow(sender, ui, attachments, weights, f.state);
    flow.SendMail(mail::MailDraft{"paul@example.org", "", "Sans trousseau", "<p>Bonjour</p>", "Bonjour", *fetched});
    QVERIFY(loop.runUntil([&] { return !flow.isSending(); }, std::chrono::seconds(60)));
    // One message received, authenticated as the typed user.
    QCOMPARE(server.received(), 1);
    QCOMPARE(mail::testkit::one(server.facts(1), "auth_user"), std::string("kim"));
}

QTEST_MAIN(AccountKeyringTest)
#include "account_keyring_test.moc"
