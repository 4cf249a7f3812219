// Pictures of the account dialog and the address book, at rest and while
// editing, kept under the build folder (artifacts/screens/<tag>) for people
// to look at; the test itself checks that no text is cut. Registered once
// per screen density (AMBRELO_SCREEN_TAG names the run).
#include <QAbstractButton>
#include <QComboBox>
#include <QDir>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QTreeWidget>
#include <QtTest>

#include "account_test_support.h"
#include "core/mail/secret_store_memory.h"
#include "core/app/data_dirs.h"
#include "core/mail/settings_test_support.h"
#include "gui/addressbook/frm_carnet.h"
#include "gui/mail/frm_options.h"

using namespace ambrelo;
using namespace ambrelo::gui;
using namespace ambrelo::gui::test;

namespace {

// The tag comes from the environment, or "default" when unset. For example,
// AMBRELO_SCREEN_TAG=hidpi gives artifacts/screens/hidpi under the build folder. mkpath's result
// is not checked, so a folder that cannot be made shows up as a failed save in keep.
QString screensFolder()
{
    QString tag = QString::fromLocal8Bit(qgetenv("AMBRELO_SCREEN_TAG"));
    if (tag.isEmpty()) {
        tag = QStringLiteral("default");
    }
    const QString folder = QStringLiteral(AMBRELO_BINARY_DIR "/artifacts/screens/") + tag;
    QDir().mkpath(folder);
    return folder;
}

// Saves a grab of the window as <name>.png; a failed save fails the test and prints the path.
void keep(QWidget& window, const QString& name)
{
    const QString path = screensFolder() + QLatin1Char('/') + name + QStringLiteral(".png");
    QVERIFY2(window.grab().save(path), qPrintable(path));
}

// Every visible text whole: each label, button and field is at least as
// large as its text needs, and lies inside the window.
void checkNothingCut(QWidget& window)
{
    // The window's own rectangle, in the same coordinates as the mapped child places below.
    const QRect inside(QPoint(0, 0), window.size());
    for (QWidget* child : window.findChildren<QWidget*>()) {
        // Popups are windows of their own; a combo box's line edit is
        // measured as the combo box.
        if (!child->isVisible() || child->window() != &window ||
            qobject_cast<QComboBox*>(child->parentWidget())) {
            continue;
        }
        const QString what = child->metaObject()->className() + QStringLiteral(" ") + child->objectName();
        const QRect place(child->mapTo(&window, QPoint(0, 0)), child->size());
        QVERIFY2(inside.contains(place), qPrintable(what + QStringLiteral(" leaves the window")));
        QSize needed;
        // Labels with text and buttons need their minimum size hint; fields and combo boxes need
        // only its height, since their text scrolls; any other widget needs nothing, so only its
        // placement is checked.
        if (auto* label = qobject_cast<QLabel*>(child); label && !label->text().isEmpty()) {
            needed = label->minimumSizeHint();
        } else if (qobject_cast<QAbstractButton*>(child)) {
            needed = child->minimumSizeHint();
        } else if (qobject_cast<QLineEdit*>(child) || qobject_cast<QComboBox*>(child)) {
            needed = QSize(0, child->minimumSizeHint().height());
        }
        // The placeholder is checked only while the field is empty, since that is when it is
        // drawn.
        if (auto* field = qobject_cast<QLineEdit*>(child); field && field->text().isEmpty()) {
            const int room = field->width() - 8;  // the frame and the text margins
            QVERIFY2(field->fontMetrics().horizontalAdvance(field->placeholderText()) <= room,
                     qPrintable(what + QStringLiteral(" cuts its placeholder")));
        }
        QVERIFY2(child->width() >= needed.width() && child->height() >= needed.height(),
                 qPrintable(QStringLiteral("%1 cut: %2x%3 for %4x%5")
                                .arg(what)
                                .arg(child->width())
                                .arg(child->height())
                                .arg(needed.width())
                                .arg(needed.height())));
    }
    // The two columns must fit the viewport with one pixel of slack; for example, sections of 150
    // and 140 pass in a 289 pixel viewport.
    if (auto* list = window.findChild<QTreeWidget*>(); list && list->isVisible()) {
        const int header = list->header()->sectionSize(0) + list->header()->sectionSize(1);
        QVERIFY2(header <= list->viewport()->width() + 1, "the list's columns do not fit");
    }
}

}  // namespace

class AccountScreensTest : public QObject {
    Q_OBJECT
private slots:
    void accountDialog();
    void addressBook();
};

// Three pictures: while the keyring lookup may still run, after it ends, and with a password and a
// long accented name typed in.
void AccountScreensTest::accountDialog()
{
    AccountFixture f(std::make_shared<mail::MemorySecretStore>());
    f.start();
    frmOptions& dialog = f.dialog();
    f.forms->showAccountDialog(nullptr, false);
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    checkNothingCut(dialog);
    // Taken right after showing, while the keyring lookup may still be running.
    keep(dialog, QStringLiteral("options-asking-keyring"));
    QTRY_VERIFY(!f.forms->keyringBusy());
    checkNothingCut(dialog);
    keep(dialog, QStringLiteral("options-rest"));

    retype(*dialog.txtPassword, QStringLiteral("motdepasse"));
    retype(*dialog.txtfromname, QStringLiteral("Zoé Dupré-Lefèvre de la Éolienne"));
    checkNothingCut(dialog);
    keep(dialog, QStringLiteral("options-editing"));
}

void AccountScreensTest::addressBook()
{
    DataFolders folders;
    app::AppState state;
    state.UserDataDir = app::GetUserAppDataDir();
    app::VerifDossierBrevanoUser(state);
    // Raw bytes in the book's single-byte encoding, CR LF after each line: three contacts, each a
    // name line followed by an address line.
    testing_support::writeBytes(app::addressBookFilePath(state),
                                "Anne Lef\xE8vre\r\nanne@example.org\r\n\xC9mile Zol\xE0\r\nemile.zola@rougon.example\r\n"
                                "Paul\r\npaul@example.org\r\n");
    // Paul is already picked for To, so his row shows ticked in the pictures.
    state.TabMailTo = {{"Paul", "paul@example.org"}};
    frmCarnet book(state);
    book.show();
    QVERIFY(QTest::qWaitForWindowExposed(&book));
    checkNothingCut(book);
    keep(book, QStringLiteral("carnet-rest"));

    // Ajouter enters editing, so the second picture shows the edit fields instead of the list.
    book.runCommand(frmCarnet::kAjouter);
    checkNothingCut(book);
    keep(book, QStringLiteral("carnet-editing"));
    book.runCommand(frmCarnet::kFermer);  // ignored while editing
    // Annuler leaves editing, so the following Fermer is obeyed.
    QTest::mouseClick(book.cmdAnnuler, Qt::LeftButton);
    book.runCommand(frmCarnet::kFermer);
}

QTEST_MAIN(AccountScreensTest)
#include "account_screens_test.moc"
