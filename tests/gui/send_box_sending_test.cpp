// "Envoyer" from the window: the checks before a send, the split advice,
// and a server that is down. Mails really sent are the end-to-end test's.
#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QTcpServer>
#include <QtTest>

#include "gui/mail/attachment_list_widget.h"
#include "gui/mail/mail_bars.h"
#include "gui/mail/mail_forms.h"
#include "gui/mail/rich_text_editor.h"
#include "send_box_support.h"

using namespace ambrelo;
using namespace ambrelo::gui;
using namespace ambrelo::gui::test;

namespace {

// Reads the text of the box's child label named "StatusPane", where send progress and errors are
// shown.
QString statusText(frmMail& box) { return box.findChild<QLabel*>(QStringLiteral("StatusPane"))->text(); }

// A port on 127.0.0.1 where nothing listens.
int closedPort()
{
    // listen() with its default port 0 lets the system pick a free port; reading it and closing
    // the server leaves a port where nothing accepts connections.
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost);
    const int port = probe.serverPort();
    probe.close();
    return port;
}

mail::MailAccount accountOn(const QString& server)
{
    // The server string may carry ":port"; the other four values are fixed for every account built
    // here.
    return {server.toStdString(), "anne", "secret", "Anne", "anne@example.org"};
}

}  // namespace

class SendBoxSendingTest : public QObject {
    Q_OBJECT
private slots:
    void emptyToAsksForAnAddress();
    void emptyAccountFieldOpensTheDialog();
    void splitAdviceCancelRestoresThePanes();
    void serverDownLeavesTheBoxUsable();
    void closingStopsASendInProgress();
};

void SendBoxSendingTest::emptyToAsksForAnAddress()
{
    SendBoxFixture f;
    f.open();
    f.account = accountOn("127.0.0.1");
    // Only commas and spaces: the send is refused as if no address were typed.
    f.box->txtTo->setText(QStringLiteral(" , ,"));
    QString text, title;
    QMessageBox::Icon icon = QMessageBox::Warning;
    int lightness = 255;
    // onNextModal runs the callback on the next modal window; it copies what the message box shows
    // so it can be checked after runCommand returns.
    auto watch = onNextModal([&](QWidget& modal) {
        auto& box = static_cast<QMessageBox&>(modal);
        text = box.text();
        title = box.windowTitle();
        icon = box.icon();
        // The window colour's lightness shows whether the box took the send box's dark palette.
        lightness = box.palette().color(QPalette::Window).lightness();
    });
    f.box->runCommand(kEnvoyer);
    // QTRY_VERIFY polls until the watcher reports that the modal was handled.
    QTRY_VERIFY(*watch);
    QCOMPARE(text, QStringLiteral("Veuillez entrer une adresse mail !"));
    QCOMPARE(title, QStringLiteral("Brevano-Ambrelo"));
    QCOMPARE(icon, QMessageBox::NoIcon);
    QVERIFY2(lightness < 80, "the send box's message boxes take its dark look");
    // The address check comes before the account: fetchAccount never ran and the status pane still
    // reads "Etat".
    QCOMPARE(f.accountFetches, 0);
    QCOMPARE(statusText(*f.box), QStringLiteral("Etat"));
}

void SendBoxSendingTest::emptyAccountFieldOpensTheDialog()
{
    SendBoxFixture f;
    f.open();
    f.account = accountOn("127.0.0.1");
    // With the password cleared the account counts as not configured.
    f.account.txtPassword.clear();
    f.box->txtTo->setText(QStringLiteral("paul@example.org"));
    QString text;
    auto watch = onNextModal([&](QWidget& modal) { text = static_cast<QMessageBox&>(modal).text(); });
    f.box->runCommand(kEnvoyer);
    QTRY_VERIFY(*watch);
    QCOMPARE(text, QStringLiteral("Veuillez configurer votre boîte d'envoi !"));
    // showAccountDialog was called once, with modal set to false.
    QCOMPARE(f.accountDialogs, QList<bool>({false}));  // modeless after a refused send
    QVERIFY(f.box->CommandBars->action(kEnvoyer)->isEnabled());
}

void SendBoxSendingTest::splitAdviceCancelRestoresThePanes()
{
    SendBoxFixture f;
    const QString dir = f.folders.path();
    setTabAttach(f.state, {writeBytes(dir, "a.jpg", 3000000), writeBytes(dir, "b.jpg", 3000000),
                           writeBytes(dir, "c.txt", 100)});
    f.open();
    // c.txt is unchecked, yet the advice below still counts 3 files.
    f.box->lstAttachments->item(2)->setCheckState(Qt::Unchecked);
    f.account = accountOn("127.0.0.1:" + QString::number(closedPort()));
    f.box->txtTo->setText(QStringLiteral("paul@example.org"));
    QString title, text;
    auto watch = onNextModal(
        [&](QWidget& modal) {
            title = modal.windowTitle();
            text = static_cast<QMessageBox&>(modal).text();
        },
        [](QWidget& modal) { static_cast<QMessageBox&>(modal).button(QMessageBox::Cancel)->click(); });
    const QString before = statusText(*f.box);
    f.box->runCommand(kEnvoyer);
    QTRY_VERIFY(*watch);
    QCOMPARE(title, QStringLiteral("Nombre de fichiers joints important"));
    // 3,000,000 + 3,000,000 + 100 bytes are shown as 6 Mo, and the advice is 2 mails of at most 5
    // Mo each.
    QCOMPARE(text, QStringLiteral("Vous voulez envoyer un courrier qui contient 3 fichiers qui font au total 6 Mo.\r\n"
                                  "Pour éviter tout soucis avec votre serveur, nous vous conseillons d'envoyer 2 "
                                  "courriers séparés afin qu'ils ne dépassent pas chacun 5 Mo. "));
    // After Cancel the status pane is as before, Arrêter is off and Envoyer on.
    QCOMPARE(statusText(*f.box), before);
    QVERIFY(!f.box->CommandBars->action(kArreter)->isEnabled());
    QVERIFY(f.box->CommandBars->action(kEnvoyer)->isEnabled());
}

// Nothing listens: the status pane says so in French, the fields, the
// message and the attachments stay, and "Envoyer" works again.
void SendBoxSendingTest::serverDownLeavesTheBoxUsable()
{
    SendBoxFixture f;
    const QString dir = f.folders.path();
    setTabAttach(f.state, {writeBytes(dir, "a_web.jpg", 2000)});
    f.open();
    f.account = accountOn("127.0.0.1:" + QString::number(closedPort()));
    f.box->txtTo->setText(QStringLiteral("paul@example.org"));
    f.box->txtSubject->setText(QStringLiteral("Été"));
    f.box->rtfMail->setText(u"Bonjour");
    f.box->runCommand(kEnvoyer);
    // fetchAccount ran once before runCommand returned; the failed connection is waited for below.
    QCOMPARE(f.accountFetches, 1);
    QTRY_VERIFY_WITH_TIMEOUT(statusText(*f.box).startsWith(QStringLiteral("Error ")), 20000);
    QVERIFY2(statusText(*f.box).contains(QStringLiteral("Connexion au serveur impossible")),
             qPrintable(statusText(*f.box)));
    QVERIFY(f.box->CommandBars->action(kEnvoyer)->isEnabled());
    QCOMPARE(f.box->txtTo->text(), QStringLiteral("paul@example.org"));
    QCOMPARE(f.box->txtSubject->text(), QStringLiteral("Été"));
    QCOMPARE(f.box->lstAttachments->count(), 1);
    // Text() returns UTF-16, converted to compare with the typed body.
    QCOMPARE(QString::fromStdU16String(f.box->rtfMail->Text()), QStringLiteral("Bonjour"));
    // A second try goes through the same path again.
    f.box->runCommand(kEnvoyer);
    // The count grows to 2, so the account is fetched again on each send.
    QCOMPARE(f.accountFetches, 2);
    QTRY_VERIFY_WITH_TIMEOUT(statusText(*f.box).startsWith(QStringLiteral("Error ")), 20000);
}

// A server that accepts and then says nothing: the widget's end closes the
// send box, which stops the send and waits for its worker first.
void SendBoxSendingTest::closingStopsASendInProgress()
{
    // The server accepts connections but never writes, so the send stays at its first step.
    QTcpServer silent;
    QVERIFY(silent.listen(QHostAddress::LocalHost));
    DataFolders folders;
    app::AppState state;
    QWidget widget;
    widget.setGeometry(700, 40, 500, 700);
    SendBoxServices services;
    // fetchAccount answers at once with an account aimed at the silent server's port.
    services.fetchAccount = [&silent](std::function<void(const mail::MailAccount&)> ready) {
        ready(accountOn("127.0.0.1:" + QString::number(silent.serverPort())));
    };
    MailForms forms(services);
    forms.openSendBox(state, widget);
    frmMail& box = *forms.sendBox();
    box.txtTo->setText(QStringLiteral("paul@example.org"));
    box.runCommand(kEnvoyer);
    // "Envoi... " with its trailing space is the status while the send runs.
    QTRY_COMPARE(statusText(box), QStringLiteral("Envoi... "));
    QVERIFY(box.isSending());
    QVERIFY(box.CommandBars->action(kArreter)->isEnabled());
    QVERIFY(!box.CommandBars->action(kEnvoyer)->isEnabled());
    // unload is called while the send runs; afterwards MailOpen is false and sendBox() returns
    // null.
    forms.unload();
    QVERIFY(!state.MailOpen);
    QVERIFY(forms.sendBox() == nullptr);
    QTest::qWait(200);  // nothing the stopped sender posts reaches a window that is gone
}

// QTEST_MAIN builds a main() that runs each private slot; the .moc include is needed because the
// Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(SendBoxSendingTest)
#include "send_box_sending_test.moc"
