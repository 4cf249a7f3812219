// The account dialog: its fields and keys, the system's mail accounts, what
// "OK" and "Fermer" keep, and the password kept out of the file, with a
// keyring asked only when the password is needed.
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QStyle>
#include <QtTest>

#include "account_test_support.h"
#include "core/app/misc_ini.h"
#include "core/mail/secret_store_memory.h"
#include "core/mail/settings_test_support.h"
#include "gui/mail/account_services.h"
#include "gui/mail/frm_options.h"

using namespace ambrelo;
using namespace ambrelo::gui;
using namespace ambrelo::gui::test;

namespace {

// The fixture profile's first SMTP account, with an empty password: what the fields hold at a
// start with no settings file. The quotes and accents in the name check that they survive the
// reading.
const mail::MailAccount kFirstThunderbirdAccount{"smtp.laposte.example:587", "zoe.dupre", "",
                                                 "Zoé \"Z\" Dupré", "zoe@laposte.example"};

// A fresh in-memory keyring for each test, so no stored secret carries over and each test can
// switch its availability on and off.
std::shared_ptr<mail::MemorySecretStore> memoryKeyring() { return std::make_shared<mail::MemorySecretStore>(); }

// Returns the label whose buddy is the given field, or null when there is none, which the caller's
// QVERIFY then reports.
QLabel* labelOf(QWidget& dialog, QWidget* field)
{
    for (QLabel* label : dialog.findChildren<QLabel*>()) {
        if (label->buddy() == field) {
            return label;
        }
    }
    return nullptr;
}

// The focus moves from the server field with Tab; a combo box's own line
// edit counts as the combo box.
QStringList tabOrder(frmOptions& dialog)
{
    // Starting from the server field, the seven Tab presses walk the chain once: five fields, then
    // the two buttons.
    dialog.cmbServer->setFocus();
    QStringList order;
    for (int i = 0; i < 7; ++i) {
        QWidget* focus = QApplication::focusWidget();
        if (focus && focus->parentWidget() == dialog.cmbServer) {
            focus = dialog.cmbServer;
        }
        order << (focus ? focus->objectName() : QStringLiteral("<none>"));
        // After the substitution above, Tab is sent to the combo box itself when its inner line
        // edit held the focus.
        QTest::keyClick(focus, Qt::Key_Tab);
    }
    return order;
}

// Each field is filled through retype, as keystrokes, so the dialog reacts as it would to a user
// and not to a plain setText.
void typeAccount(frmOptions& dialog, const mail::MailAccount& account)
{
    retype(*dialog.cmbServer, QString::fromStdString(account.cmbServer));
    retype(*dialog.txtUsername, QString::fromStdString(account.txtUsername));
    retype(*dialog.txtPassword, QString::fromStdString(account.txtPassword));
    retype(*dialog.txtfromname, QString::fromStdString(account.txtfromname));
    retype(*dialog.txtfromaddress, QString::fromStdString(account.txtfromaddress));
}

// Opens the dialog without blocking and waits until it is the active window, so that later key
// clicks reach it.
void showModeless(AccountFixture& f)
{
    f.forms->showAccountDialog(nullptr, false);
    QVERIFY(QTest::qWaitForWindowActive(&f.dialog()));
}

}  // namespace

class AccountDialogTest : public QObject {
    Q_OBJECT
private slots:
    void captionPlaceAndLook();
    void labelsAndFieldsInTheirOrder_data();
    void labelsAndFieldsInTheirOrder();
    void keysCloseAndConfirm();
    void thunderbirdAccountsFillTheListAndTheFields_data();
    void thunderbirdAccountsFillTheListAndTheFields();
    void fermerKeepsTypingForTheRunOnly();
    void okTrimsTheFieldsAndKeepsThePasswordOutOfTheFile();
    void nothingAsksTheKeyringUntilThePasswordIsNeeded();
    void typingWinsOverALateKeyringAnswer();
    void withoutKeyringTheUserIsToldOnceAndTheRunKeepsIt();
    void olderFilesPasswordMovesToTheKeyring();
    void sendBoxServicesServeTheDialog();
};

// Loaded hidden, fixed in size, with no title bar buttons, centred on the available screen,
// password masked with '*', an editable server list with its hint under it, and the fusion style.
void AccountDialogTest::captionPlaceAndLook()
{
    AccountFixture f(memoryKeyring());
    f.start();
    frmOptions& dialog = f.dialog();
    QVERIFY(!dialog.isVisible());  // loaded hidden
    QCOMPARE(dialog.windowTitle(), QStringLiteral("         Configuration de la boîte d'envoi de la messagerie"));
    const Qt::WindowFlags flags = dialog.windowFlags();
    // With no close, minimise or maximise box, the dialog closes only through its own buttons or
    // keys.
    QVERIFY(!(flags & (Qt::WindowCloseButtonHint | Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));
    // Equal minimum and maximum sizes keep the user from resizing it.
    QCOMPARE(dialog.minimumSize(), dialog.maximumSize());
    QVERIFY(dialog.width() >= 410 && dialog.height() >= 353);
    dialog.show();
    const QRect screen = dialog.screen()->availableGeometry();
    // The frame's centre must lie within 3 pixels of the available screen's centre on each axis,
    // which leaves room for rounding.
    QVERIFY(qAbs(dialog.frameGeometry().center().x() - screen.center().x()) <= 3);
    QVERIFY(qAbs(dialog.frameGeometry().center().y() - screen.center().y()) <= 3);
    QCOMPARE(dialog.txtPassword->echoMode(), QLineEdit::Password);
    // The masking character is asked of the password field's own style, so it is the one the field
    // actually draws.
    QCOMPARE(dialog.txtPassword->style()->styleHint(QStyle::SH_LineEdit_PasswordCharacter, nullptr, dialog.txtPassword),
             int('*'));
    QVERIFY(dialog.cmbServer->isEditable());
    QVERIFY(dialog.lblHint->text().contains(QStringLiteral("smtp.")));
    QVERIFY(dialog.lblHint->geometry().top() > dialog.cmbServer->geometry().bottom());
    QCOMPARE(dialog.cmdOK->text(), QStringLiteral("OK"));
    QCOMPARE(dialog.cmdCancel->text(), QStringLiteral("Fermer"));
    QCOMPARE(dialog.style()->name(), QStringLiteral("fusion"));
}

// One row per field, with the text that its caption and its accessible name must both carry.
void AccountDialogTest::labelsAndFieldsInTheirOrder_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("label");
    QTest::newRow("server") << "cmbServer" << "SMTP Serveur:";
    QTest::newRow("user") << "txtUsername" << "Identifiant :";
    QTest::newRow("password") << "txtPassword" << "Mot de passe de messagerie :";
    QTest::newRow("name") << "txtfromname" << "Nom :";
    QTest::newRow("address") << "txtfromaddress" << "Adresse mail :";
}

// Each field has its label on its left and carries the label's text as its
// accessible name; the fields stand top to bottom in this order, the
// sender's two under the heading "Expéditeur :".
void AccountDialogTest::labelsAndFieldsInTheirOrder()
{
    QFETCH(QString, field);
    QFETCH(QString, label);
    AccountFixture f(memoryKeyring());
    f.start();
    frmOptions& dialog = f.dialog();
    dialog.show();
    const QStringList order{"cmbServer", "txtUsername", "txtPassword", "txtfromname", "txtfromaddress"};
    auto* control = dialog.findChild<QWidget*>(field);
    QVERIFY(control);
    QLabel* caption = labelOf(dialog, control);
    QVERIFY(caption);
    QCOMPARE(caption->text(), label);
    QCOMPARE(control->accessibleName(), label);
    // The editable part of a combo box is a separate line edit that takes the focus, so it must
    // carry the name as well.
    if (auto* combo = qobject_cast<QComboBox*>(control)) {
        QCOMPARE(combo->lineEdit()->accessibleName(), label);
    }
    QVERIFY(caption->geometry().right() < control->geometry().left());
    const qsizetype index = order.indexOf(field);
    // Each field after the first must sit lower than the one before it; mapTo puts both into
    // dialog coordinates, so nested layouts compare correctly.
    if (index > 0) {
        auto* above = dialog.findChild<QWidget*>(order[index - 1]);
        QVERIFY(above->mapTo(&dialog, QPoint()).y() < control->mapTo(&dialog, QPoint()).y());
    }
    // The heading is found by its exact text; if several labels matched, the last one would be
    // used.
    QLabel* heading = nullptr;
    for (QLabel* l : dialog.findChildren<QLabel*>()) {
        if (l->text() == QStringLiteral("Expéditeur :")) {
            heading = l;
        }
    }
    QVERIFY(heading);
    const int y = control->mapTo(&dialog, QPoint()).y();
    // Only the fields at index 3 and 4 (name, address) lie below the heading. For example,
    // txtfromname (3) must be below it, and txtPassword (2) must not be.
    QCOMPARE(y > heading->mapTo(&dialog, QPoint()).y(), index >= 3);
}

void AccountDialogTest::keysCloseAndConfirm()
{
    AccountFixture f(memoryKeyring());
    f.start();
    showModeless(f);
    frmOptions& dialog = f.dialog();
    QCOMPARE(tabOrder(dialog), (QStringList{"cmbServer", "txtUsername", "txtPassword", "txtfromname",
                                            "txtfromaddress", "cmdOK", "cmdCancel"}));

    retype(*dialog.txtUsername, QStringLiteral("typed"));
    // Escape hides the dialog as Fermer does: the typing stays in the run's current account, but
    // nothing is written.
    QTest::keyClick(dialog.txtUsername, Qt::Key_Escape);
    QVERIFY(!dialog.isVisible());
    // The settings file did not exist after the start, so its absence still shows that Escape
    // saved nothing.
    QVERIFY(!QFile::exists(QString::fromStdString(f.ini())));  // Escape writes nothing
    QCOMPARE(f.forms->currentAccount().txtUsername, std::string("typed"));

    showModeless(f);
    // Reopening shows the value typed before Escape.
    QCOMPARE(dialog.txtUsername->text(), QStringLiteral("typed"));
    // Return pressed in a line edit acts as OK: the dialog hides and the user name is written
    // under Account.
    QTest::keyClick(dialog.txtfromname, Qt::Key_Return);  // Enter is "OK"
    QVERIFY(!dialog.isVisible());
    QCOMPARE(app::ReadIni(f.ini(), "Account", "txtUsername"), std::string("typed"));
}

// Each row picks one item of the server list; the password is expected to be empty in every row.
void AccountDialogTest::thunderbirdAccountsFillTheListAndTheFields_data()
{
    QTest::addColumn<int>("choice");
    QTest::addColumn<QStringList>("fields");  // server, user, name, address
    QTest::newRow("second account") << 1
                                    << QStringList{"smtp.example.org:465", "anne.martin@example.org", "Anne Martin",
                                                   "anne.martin@example.org"};
    QTest::newRow("first account again") << 0
                                         << QStringList{"smtp.laposte.example:587", "zoe.dupre",
                                                        "Zoé \"Z\" Dupré", "zoe@laposte.example"};
}

void AccountDialogTest::thunderbirdAccountsFillTheListAndTheFields()
{
    QFETCH(int, choice);
    QFETCH(QStringList, fields);
    AccountFixture f(memoryKeyring());
    f.start();
    frmOptions& dialog = f.dialog();
    // The list holds the fixture profile's two SMTP accounts, in the profile's order.
    QCOMPARE(dialog.cmbServer->count(), 2);
    QCOMPARE(dialog.cmbServer->itemText(0), QStringLiteral("smtp.laposte.example:587"));
    QCOMPARE(dialog.cmbServer->itemText(1), QStringLiteral("smtp.example.org:465"));
    // No settings yet: the first account fills the fields at start.
    QCOMPARE(f.forms->currentAccount(), kFirstThunderbirdAccount);

    showModeless(f);
    // Values are typed in first, so the test shows that choosing an account overwrites every field
    // and not only the empty ones.
    typeAccount(dialog, {"typed.example", "typed user", "typed password", "typed name", "typed@x"});
    // activated is emitted by hand as a user pick would emit it; a change of index made in code
    // does not emit it.
    emit dialog.cmbServer->activated(choice);
    QCOMPARE(dialog.cmbServer->currentText(), fields[0]);
    QCOMPARE(dialog.txtUsername->text(), fields[1]);
    // The typed password belonged to another account, so the pick empties it instead of keeping
    // it.
    QCOMPARE(dialog.txtPassword->text(), QString());
    QCOMPARE(dialog.txtfromname->text(), fields[2]);
    QCOMPARE(dialog.txtfromaddress->text(), fields[3]);
}

void AccountDialogTest::fermerKeepsTypingForTheRunOnly()
{
    AccountFixture f(memoryKeyring());
    f.start();
    showModeless(f);
    const mail::MailAccount typed{"mine.example", "me", "pw", "Moi", "me@mine.example"};
    typeAccount(f.dialog(), typed);
    // Fermer keeps the typed account for this run: both the current account and a fetch return it
    // unchanged.
    QTest::mouseClick(f.dialog().cmdCancel, Qt::LeftButton);
    QVERIFY(!f.dialog().isVisible());
    QCOMPARE(f.forms->currentAccount(), typed);
    mail::MailAccount fetched;
    // The callback has already run when fetchAccount returns, because the account holds a password
    // and there is nothing to look up.
    f.forms->fetchAccount([&](const mail::MailAccount& account) { fetched = account; });
    QCOMPARE(fetched, typed);  // a password is there: nothing to ask

    // A new start rebuilds the forms from the settings and the profile. Since nothing was written,
    // the first profile account is back and the keyring holds no entry.
    f.start();  // the next start
    QCOMPARE(f.forms->currentAccount(), kFirstThunderbirdAccount);
    QCOMPARE(std::static_pointer_cast<mail::MemorySecretStore>(f.secrets)->size(), std::size_t(0));
}

void AccountDialogTest::okTrimsTheFieldsAndKeepsThePasswordOutOfTheFile()
{
    AccountFixture f(memoryKeyring());
    f.start();
    showModeless(f);
    // Spaces around every value: OK must trim all of them except the password's.
    typeAccount(f.dialog(), {"  own.example:2525 ", " anne ", "  pass word ", " Anne Lefèvre ", " anne@own.example  "});
    QTest::mouseClick(f.dialog().cmdOK, Qt::LeftButton);
    QVERIFY(!f.dialog().isVisible());
    // The password goes to the keyring away from the GUI thread; QTRY waits for that to end before
    // the file is read.
    QTRY_VERIFY(!f.forms->keyringBusy());
    const std::string file = testing_support::readBytes(f.ini());
    QVERIFY(file.find("pass word") == std::string::npos);
    // The file keeps an empty txtPassword line, CR LF ended, and never holds the password text.
    QVERIFY(file.find("txtPassword=\r\n") != std::string::npos);

    // After the restart the fields come back trimmed, with an empty password.
    f.start();
    // The password is not on screen until the dialog or a send needs it.
    QCOMPARE(f.forms->currentAccount(),
             (mail::MailAccount{"own.example:2525", "anne", "", "Anne Lefèvre", "anne@own.example"}));
    // The saved server is not added as a list item, yet it is the text shown.
    QCOMPARE(f.dialog().cmbServer->count(), 2);  // the typed server is not in the list, yet shown
    showModeless(f);
    // Opening the dialog starts a keyring lookup, and its answer fills the field with the
    // password, untrimmed.
    QTRY_COMPARE(f.dialog().txtPassword->text(), QStringLiteral("  pass word "));  // a password keeps its spaces
}

void AccountDialogTest::nothingAsksTheKeyringUntilThePasswordIsNeeded()
{
    auto keyring = memoryKeyring();
    AccountFixture f(keyring);
    QVERIFY(keyring->store(mail::SecretKey{"smtp.laposte.example:587", "zoe.dupre"}, "kept"));
    // The start must be neither busy nor show a password, so loading alone asks the keyring
    // nothing.
    keyring->setAvailable(false);  // any question now would mark the keyring unavailable
    f.start();
    QVERIFY(!f.forms->keyringBusy());
    QCOMPARE(f.forms->currentAccount().txtPassword, std::string());

    // Availability comes back before the fetch, so the lookup that the fetch starts succeeds.
    keyring->setAvailable(true);
    std::optional<mail::MailAccount> fetched;
    f.forms->fetchAccount([&](const mail::MailAccount& account) { fetched = account; });
    // The callback has not run when fetchAccount returns; the answer comes through the event loop,
    // which QTRY_VERIFY keeps running.
    QVERIFY(!fetched);  // asked off this thread, answered later
    QTRY_VERIFY(fetched.has_value());
    QCOMPARE(fetched->txtPassword, std::string("kept"));
    // The same answer also fills the dialog's password field.
    QCOMPARE(f.dialog().txtPassword->text(), QStringLiteral("kept"));
}

// An answer that comes after the user typed a password, or chose another
// account, leaves the screen as it is.
void AccountDialogTest::typingWinsOverALateKeyringAnswer()
{
    auto keyring = memoryKeyring();
    QVERIFY(keyring->store(mail::SecretKey{"smtp.laposte.example:587", "zoe.dupre"}, "kept"));
    AccountFixture f(keyring);
    f.start();
    // Showing the dialog, not the start, sends the lookup for the stored account's password.
    f.dialog().show();  // the lookup is on its way
    QVERIFY(f.forms->keyringBusy());
    // Text put into the field before the answer arrives must survive that answer.
    f.dialog().txtPassword->setText(QStringLiteral("typed"));
    QTRY_VERIFY(!f.forms->keyringBusy());
    QCOMPARE(f.dialog().txtPassword->text(), QStringLiteral("typed"));

    f.dialog().hide();
    f.dialog().txtPassword->clear();
    f.dialog().show();
    // Picking the second account empties the password, and the late answer for the first account
    // must not fill it again.
    emit f.dialog().cmbServer->activated(1);  // another account before the answer
    QTRY_VERIFY(!f.forms->keyringBusy());
    QCOMPARE(f.dialog().txtPassword->text(), QString());
}

void AccountDialogTest::withoutKeyringTheUserIsToldOnceAndTheRunKeepsIt()
{
    auto keyring = memoryKeyring();
    keyring->setAvailable(false);
    AccountFixture f(keyring);
    f.start();
    // Two OK rounds with the keyring unavailable: the first must show a notice, the second must
    // not.
    for (const QString& password : {QStringLiteral("first"), QStringLiteral("second")}) {
        showModeless(f);
        QTRY_VERIFY(!f.forms->keyringBusy());
        retype(*f.dialog().txtPassword, password);
        QString notice;
        // The callback records the title and text of the next modal window when it is a message
        // box; *watch is then read as whether a modal window came.
        auto watch = onNextModal([&](QWidget& box) {
            if (auto* message = qobject_cast<QMessageBox*>(&box)) {
                notice = message->windowTitle() + QLatin1Char('|') + message->text();
            }
        });
        QTest::mouseClick(f.dialog().cmdOK, Qt::LeftButton);
        QTRY_VERIFY(!f.forms->keyringBusy());
        // The short wait gives a late notice time to appear, so its absence in the second round
        // proves something.
        QTest::qWait(100);
        if (password == QStringLiteral("first")) {
            QVERIFY(*watch);
            QVERIFY(notice.startsWith(QStringLiteral("Brevano-Ambrelo|Aucun trousseau de clés")));
        } else {
            QVERIFY(!*watch);  // said once
        }
        // Without a keyring the password lives only in memory for the run, and the file's entry
        // stays empty.
        QCOMPARE(f.forms->currentAccount().txtPassword, password.toStdString());
        QCOMPARE(app::ReadIni(f.ini(), "Account", "txtPassword"), std::string());
    }
    std::optional<mail::MailAccount> fetched;
    f.forms->fetchAccount([&](const mail::MailAccount& account) { fetched = account; });
    QTRY_VERIFY(fetched.has_value());
    // The send gets the password typed last.
    QCOMPARE(fetched->txtPassword, std::string("second"));  // the send has it for the run
}

void AccountDialogTest::olderFilesPasswordMovesToTheKeyring()
{
    auto keyring = memoryKeyring();
    AccountFixture f(keyring);
    // A settings file in the older layout, with the password in plain text under Account.
    testing_support::writeBytes(f.ini(), "[Account]\r\ncmbServer=old.example\r\ntxtPassword=legacy\r\n"
                                         "txtUsername=bob\r\n");
    f.start();
    // At the start the older password is in use at once.
    QCOMPARE(f.forms->currentAccount().txtPassword, std::string("legacy"));
    // The move runs in the background; QTRY waits until the file's entry is emptied.
    QTRY_COMPARE(app::ReadIni(f.ini(), "Account", "txtPassword"), std::string());
    // The password is stored under the server and user name read from that file.
    QCOMPARE(keyring->lookup(mail::SecretKey{"old.example", "bob"})->value_or(""), std::string("legacy"));
}

void AccountDialogTest::sendBoxServicesServeTheDialog()
{
    AccountFixture f(memoryKeyring());
    // The certificates path is written with spaces around it, which the services must trim.
    testing_support::writeBytes(f.ini(), "[Options]\r\nIsNotMyMail=False\r\nTrustedCertificates= /etc/ca/own.pem \r\n");
    f.start();
    // The no-op deleter lends the fixture's forms to the services without giving them ownership;
    // the fixture still frees them.
    auto shared = std::shared_ptr<AccountForms>(f.forms.get(), [](AccountForms*) {});
    const SendBoxServices services = accountAndBookServices(shared);
    QCOMPARE(services.trustedCertificates(), std::string("/etc/ca/own.pem"));
    QCOMPARE(services.currentAccount(), kFirstThunderbirdAccount);

    QWidget sendBox;
    sendBox.show();
    bool wasModal = false;
    // The first callback checks that the window that opened is this dialog and that it is modal;
    // the second clicks Fermer so the blocking call can return.
    auto watch = onNextModal(
        [&](QWidget& modal) { wasModal = &modal == &f.dialog() && modal.isModal(); },
        [&](QWidget&) { QTest::mouseClick(f.dialog().cmdCancel, Qt::LeftButton); });
    // With modal set to true, the call blocks until the watch clicks Fermer.
    services.showAccountDialog(&sendBox, true);  // returns once closed
    QVERIFY(*watch);
    QVERIFY(wasModal);
    QVERIFY(!f.dialog().isVisible());

    // With modal set to false, the call returns at once and leaves the dialog open and modeless.
    services.showAccountDialog(&sendBox, false);
    QVERIFY(f.dialog().isVisible());
    QVERIFY(!f.dialog().isModal());
    // After unload there is no dialog, and the services report an empty account instead of the
    // last one.
    f.forms->unload();
    QVERIFY(f.forms->dialog() == nullptr);
    QCOMPARE(services.currentAccount(), mail::MailAccount{});
}

QTEST_MAIN(AccountDialogTest)
#include "account_dialog_test.moc"
