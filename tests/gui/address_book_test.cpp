// The address book window: editing against the real file, the commands'
// state, sorting, placement beside the send box and the picks it hands back.
#include <QAction>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QToolBar>
#include <QTreeWidget>
#include <QtTest>

#include "core/app/cp1252.h"
#include "core/app/data_dirs.h"
#include "core/mail/recipients.h"
#include "core/mail/settings_test_support.h"
#include "gui/addressbook/carnet_place.h"
#include "gui/addressbook/frm_carnet.h"
#include "account_test_support.h"

using namespace ambrelo;
using namespace ambrelo::gui;
using namespace ambrelo::gui::test;

namespace {

// The book's bytes: Windows-1252, CR LF after every line.
std::string bookBytes(const QStringList& lines)
{
    // Each line is converted from UTF-8 to Windows-1252 and followed by CR LF; for example {"a",
    // "b"} gives "a\r\nb\r\n", and an empty list gives an empty string.
    std::string bytes;
    for (const QString& line : lines) {
        bytes += app::utf8ToCp1252(line.toStdString()) + "\r\n";
    }
    return bytes;
}

// Only the user data folder is set, since the book lives there; write and file go through the same
// path the window uses.
struct BookFixture {
    BookFixture()
    {
        state.UserDataDir = app::GetUserAppDataDir();
        app::VerifDossierBrevanoUser(state);
    }
    std::string path() const { return app::addressBookFilePath(state); }
    void write(const QStringList& lines) const { testing_support::writeBytes(path(), bookBytes(lines)); }
    std::string file() const { return testing_support::readBytes(path()); }

    DataFolders folders;
    app::AppState state;
};

QStringList rowsOf(const frmCarnet& book)
{
    QStringList rows;
    for (int i = 0; i < book.LV->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* item = book.LV->topLevelItem(i);
        rows << item->text(0) + QLatin1Char('|') + item->text(1) +
                    (item->checkState(0) == Qt::Checked ? QStringLiteral("|x") : QString());
    }
    return rows;
}

void select(frmCarnet& book, int row)
{
    QTreeWidgetItem* item = book.LV->topLevelItem(row);
    QVERIFY(item);
    // On the name, right of the check box.
    const QRect place = book.LV->visualItemRect(item);
    // The click lands in the middle of the name column, away from the check box, so it selects the
    // row without toggling it.
    const int x = book.LV->header()->sectionPosition(0) + book.LV->header()->sectionSize(0) / 2;
    QTest::mouseClick(book.LV->viewport(), Qt::LeftButton, {}, QPoint(x, place.center().y()));
}

void tick(frmCarnet& book, int row) { book.LV->topLevelItem(row)->setCheckState(0, Qt::Checked); }

void clickHeader(frmCarnet& book, int column)
{
    QHeaderView* header = book.LV->header();
    // Ten pixels inside the section's left edge, so the click hits that header and not a section
    // border.
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                      QPoint(header->sectionViewportPosition(column) + 10, header->height() / 2));
}

QAction* command(frmCarnet& book, const QString& caption)
{
    // Searches both toolbars for an action with that caption; returns null when none has it.
    for (QToolBar* bar : {book.barModifier, book.barFermer}) {
        for (QAction* action : bar->actions()) {
            if (action->text() == caption) {
                return action;
            }
        }
    }
    return nullptr;
}

// Two contacts written as four lines, each name followed by its address; the comma and the quotes
// check that nothing splits a name.
const QStringList kTwoContacts{"Anne Lefèvre", "anne@example.org", "Paul, dit \"Popol\"", "paul@example.org"};

}  // namespace

class AddressBookTest : public QObject {
    Q_OBJECT
private slots:
    void windowCommandsAndList();
    void editingPathsAgainstTheFile_data();
    void editingPathsAgainstTheFile();
    void commandsAreOffWhileEditing();
    void headerClicksReverseOneSharedDirection();
    void picksAreHandedBack_data();
    void picksAreHandedBack();
    void onlyFermerClosesAndEveryClosingSaves();
    void placeBesideTheSendBox_data();
    void placeBesideTheSendBox();
    void opensModalBesideTheSendBox();
};

void AddressBookTest::windowCommandsAndList()
{
    BookFixture f;
    frmCarnet book(f.state);
    QCOMPARE(book.windowTitle(), QStringLiteral("Carnet d'adresses"));
    const Qt::WindowFlags flags = book.windowFlags();
    QVERIFY(!(flags & (Qt::WindowCloseButtonHint | Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));
    QCOMPARE(book.minimumSize(), book.maximumSize());
    QVERIFY(book.width() >= 293);
    QCOMPARE(book.LV->headerItem()->text(0), QStringLiteral("Nom"));
    QCOMPARE(book.LV->headerItem()->text(1), QStringLiteral("Mail"));
    QCOMPARE(book.barModifier->windowTitle(), QStringLiteral("Modifier"));
    QStringList captions;
    QList<int> ids;
    for (QToolBar* bar : {book.barModifier, book.barFermer}) {
        for (QAction* action : bar->actions()) {
            captions << action->text();
            ids << action->data().toInt();
        }
    }
    QCOMPARE(captions, (QStringList{"Modifier", "Ajouter", "Supprimer", "Fermer"}));
    // Each action carries its command number in its data.
    QCOMPARE(ids, (QList<int>{100, 101, 102, 105}));
    QCOMPARE(book.txtNom->accessibleName(), QStringLiteral("Nom :"));
    QCOMPARE(book.txtAdresse->accessibleName(), QStringLiteral("Adresse :"));
    QVERIFY(!book.LV->accessibleName().isEmpty());
    QCOMPARE(book.style()->name(), QStringLiteral("fusion"));
    book.show();
    QVERIFY(book.LV->isVisible());
    QVERIFY(!book.cnrModifier->isVisible());
    // With no file, the list starts empty.
    QVERIFY(rowsOf(book).isEmpty());  // no file: an empty book
}

void AddressBookTest::editingPathsAgainstTheFile_data()
{
    QTest::addColumn<QStringList>("steps");  // command, row to select, typed name, typed address
    QTest::addColumn<QStringList>("file");   // the file's lines afterwards; "=" when unchanged
    QTest::newRow("add, typed") << QStringList{"Ajouter", "", "Émile Zoé", "emile@x.example", "OK"}
                                << (kTwoContacts + QStringList{"Émile Zoé", "emile@x.example"});
    QTest::newRow("add without typing stores the placeholders")
        << QStringList{"Ajouter", "", "", "", "OK"} << (kTwoContacts + QStringList{"Nom", "Adresse"});
    QTest::newRow("add then cancel") << QStringList{"Ajouter", "", "X", "x@x", "Annuler"} << QStringList{"="};
    QTest::newRow("modify the second") << QStringList{"Modifier", "1", "Paul Durand", "paul@d.example", "OK"}
                                       << QStringList{"Anne Lefèvre", "anne@example.org", "Paul Durand",
                                                      "paul@d.example"};
    QTest::newRow("modify then cancel") << QStringList{"Modifier", "0", "X", "x@x", "Annuler"} << QStringList{"="};
    QTest::newRow("modify without a selection") << QStringList{"Modifier", "", "", "", ""} << QStringList{"="};
    QTest::newRow("delete the first") << QStringList{"Supprimer", "0", "", "", ""}
                                      << QStringList{"Paul, dit \"Popol\"", "paul@example.org"};
    QTest::newRow("delete without a selection") << QStringList{"Supprimer", "", "", "", ""} << QStringList{"="};
}

void AddressBookTest::editingPathsAgainstTheFile()
{
    QFETCH(QStringList, steps);
    QFETCH(QStringList, file);
    BookFixture f;
    f.write(kTwoContacts);
    const std::string before = f.file();
    frmCarnet book(f.state);
    book.show();
    QCOMPARE(rowsOf(book), (QStringList{"Anne Lefèvre|anne@example.org", "Paul, dit \"Popol\"|paul@example.org"}));
    // A row is selected only when the step gives one; otherwise the command runs with no
    // selection.
    if (!steps[1].isEmpty()) {
        select(book, steps[1].toInt());
    }
    command(book, steps[0])->trigger();
    // Rows with no closing button are commands that open no edit: Supprimer, or Modifier with
    // nothing selected.
    if (!steps[4].isEmpty()) {
        QVERIFY(book.IsEditing);
        QVERIFY(book.cnrModifier->isVisible());
        QVERIFY(!book.LV->isVisible());
        if (steps[0] == QStringLiteral("Ajouter")) {
            // Ajouter fills the two fields with the placeholders, which are stored as they are if
            // nothing is typed.
            QCOMPARE(book.txtNom->text(), QStringLiteral("Nom"));
            QCOMPARE(book.txtAdresse->text(), QStringLiteral("Adresse"));
        }
        if (!steps[2].isEmpty()) {
            // Selecting all first makes the typing replace the text.
            book.txtNom->selectAll();
            typeText(book.txtNom, steps[2]);
            book.txtAdresse->selectAll();
            typeText(book.txtAdresse, steps[3]);
        }
        QTest::mouseClick(steps[4] == QStringLiteral("OK") ? book.cmdOK : book.cmdAnnuler, Qt::LeftButton);
        QVERIFY(!book.IsEditing);
        QVERIFY(book.LV->isVisible());
        // The focus is checked only when the window is active, since an inactive window holds no
        // focus.
        QVERIFY(book.LV->hasFocus() || !book.isActiveWindow());
    } else {
        QVERIFY(!book.IsEditing);
    }
    // "=" means the file's bytes are exactly what they were before.
    const std::string expected = file == QStringList{"="} ? before : bookBytes(file);
    QCOMPARE(f.file(), expected);  // saved at once, before any closing
    // Rows are file lines divided by two; for example, after an add there are 6 lines and 3 rows.
    QCOMPARE(rowsOf(book).size(), (file == QStringList{"="} ? kTwoContacts : file).size() / 2);
}

void AddressBookTest::commandsAreOffWhileEditing()
{
    BookFixture f;
    f.write(kTwoContacts);
    frmCarnet book(f.state);
    book.show();
    const QList<QAction*> commands{command(book, "Modifier"), command(book, "Ajouter"), command(book, "Supprimer"),
                                   command(book, "Fermer")};
    for (QAction* c : commands) {
        QVERIFY(c->isEnabled());
    }
    select(book, 0);
    // Clicking a row copies it into the edit fields even before any command.
    QCOMPARE(book.txtNom->text(), QStringLiteral("Anne Lefèvre"));  // a row click copies it
    QCOMPARE(book.txtAdresse->text(), QStringLiteral("anne@example.org"));
    commands[0]->trigger();
    for (QAction* c : commands) {
        QVERIFY(!c->isEnabled());
    }
    book.runCommand(frmCarnet::kSupprimer);  // ignored while editing
    QCOMPARE(rowsOf(book).size(), 2);
    QTest::keyClick(book.txtNom, Qt::Key_Escape);  // Escape cancels the edit
    QVERIFY(!book.IsEditing);
    QVERIFY(book.isVisible());
    for (QAction* c : commands) {
        QVERIFY(c->isEnabled());
    }
}

// Three contacts; the clicks show that both columns share one direction, which flips on every
// header click.
void AddressBookTest::headerClicksReverseOneSharedDirection()
{
    BookFixture f;
    f.write({"bruno", "z@b", "Émile", "a@e", "anne", "m@a"});
    frmCarnet book(f.state);
    book.show();
    select(book, 1);  // Émile
    clickHeader(book, 0);
    // Ascending by name puts anne before bruno and Émile last.
    QCOMPARE(rowsOf(book), (QStringList{"anne|m@a", "bruno|z@b", "Émile|a@e"}));  // first click: ascending
    QCOMPARE(book.LV->currentItem()->text(0), QStringLiteral("Émile"));  // the selection follows its row
    clickHeader(book, 0);
    QCOMPARE(rowsOf(book), (QStringList{"Émile|a@e", "bruno|z@b", "anne|m@a"}));
    clickHeader(book, 1);  // the direction is shared: ascending again, by address
    // The third click flips the shared direction back to ascending, now by address: a@e, m@a, z@b.
    QCOMPARE(rowsOf(book), (QStringList{"Émile|a@e", "anne|m@a", "bruno|z@b"}));
    clickHeader(book, 1);
    QCOMPARE(rowsOf(book), (QStringList{"bruno|z@b", "anne|m@a", "Émile|a@e"}));
    book.runCommand(frmCarnet::kFermer);
    // Fermer saves the rows in the order shown at closing, not the order they were loaded in.
    QCOMPARE(f.file(), bookBytes({"bruno", "z@b", "anne", "m@a", "Émile", "a@e"}));  // saved in the shown order
}

void AddressBookTest::picksAreHandedBack_data()
{
    QTest::addColumn<bool>("forCc");
    QTest::addColumn<bool>("deleteTicked");
    QTest::newRow("To") << false << false;
    QTest::newRow("Cc") << true << false;
    QTest::newRow("To, a ticked contact deleted") << false << true;
}

void AddressBookTest::picksAreHandedBack()
{
    QFETCH(bool, forCc);
    QFETCH(bool, deleteTicked);
    BookFixture f;
    // Four contacts; the last differs from the first only by case.
    f.write(kTwoContacts + QStringList{"Marie", "marie@example.org", "anne lefèvre", "other@example.org"});
    // CarnetForBcc chooses which list the book edits; the Cc rows use TabMailBcc.
    f.state.CarnetForBcc = forCc;
    auto& picks = forCc ? f.state.TabMailBcc : f.state.TabMailTo;
    auto& other = forCc ? f.state.TabMailTo : f.state.TabMailBcc;
    picks = {{"Anne Lefèvre", "anne@example.org"}};
    other = {{"Zed", "zed@example.org"}};
    frmCarnet book(f.state);
    book.show();
    // Already picked for this field: ticked by exact name only.
    QCOMPARE(rowsOf(book)[0], QStringLiteral("Anne Lefèvre|anne@example.org|x"));
    // Not ticked: its name differs from the picked one in case.
    QCOMPARE(rowsOf(book)[3], QStringLiteral("anne lefèvre|other@example.org"));
    // Paul is ticked in code and Marie from the keyboard, so both paths add a pick.
    tick(book, 1);
    select(book, 2);
    QTest::keyClick(book.LV, Qt::Key_Space);  // ticked from the keyboard
    // Deleting Marie while she is ticked drops her from the picks.
    if (deleteTicked) {
        select(book, 2);
        book.runCommand(frmCarnet::kSupprimer);
    }
    book.runCommand(frmCarnet::kFermer);
    QVERIFY(!book.isVisible());
    QVERIFY(book.picksTaken());
    // The shown text follows the picks' order: Anne, then Paul, then Marie when she was kept.
    // toCcField tells which field receives it.
    const mail::AfficherToResult shown = mail::AfficherTo(f.state);
    QCOMPARE(shown.toCcField, forCc);
    QCOMPARE(QString::fromStdString(shown.text), deleteTicked ? QStringLiteral("Anne Lefèvre, Paul, dit \"Popol\"")
                                                              : QStringLiteral("Anne Lefèvre, Paul, dit \"Popol\", Marie"));
    // The second pick is Paul, with his address.
    QCOMPARE(picks[1], (app::MailContact{"Paul, dit \"Popol\"", "paul@example.org"}));
    QCOMPARE(other, (std::vector<app::MailContact>{{"Zed", "zed@example.org"}}));  // the other field's picks stay
}

void AddressBookTest::onlyFermerClosesAndEveryClosingSaves()
{
    BookFixture f;
    f.state.TabMailTo = {{"Kept", "kept@x"}};
    {
        frmCarnet book(f.state);
        book.show();
        // Escape on the list leaves the window open.
        QTest::keyClick(book.LV, Qt::Key_Escape);
        QVERIFY(book.isVisible());
        QVERIFY(!book.close());  // no close box, and Alt+F4 is refused too
        QVERIFY(book.isVisible());
        book.runCommand(frmCarnet::kFermer);
        QVERIFY(!book.isVisible());
        // An empty book hands nothing to show: the field keeps its text.
        QVERIFY(!book.picksTaken());
    }
    // Closing an empty book replaces the earlier picks with none.
    QVERIFY(f.state.TabMailTo.empty());
    QCOMPARE(f.file(), std::string());  // the closing created the (empty) book
    {
        frmCarnet book(f.state);
        // This second book is never shown: Ajouter then OK stores the placeholders.
        command(book, "Ajouter")->trigger();
        QTest::mouseClick(book.cmdOK, Qt::LeftButton);
        // The file is overwritten after that save; the closing saves again, so the book's own
        // content ends up in the file.
        testing_support::writeBytes(f.path(), "overwritten elsewhere\r\n");
        book.runCommand(frmCarnet::kFermer);
    }
    QCOMPARE(f.file(), bookBytes({"Nom", "Adresse"}));
}

void AddressBookTest::placeBesideTheSendBox_data()
{
    QTest::addColumn<QRect>("screen");
    QTest::addColumn<QRect>("sendBox");
    QTest::addColumn<int>("left");
    // Each row is laid out as (screen, send box, expected left) for a 300 pixel book. The first
    // fits on the left (600). The second has a left room of 200, so it goes right (900). The third
    // fits exactly (0). On the narrow screen neither side fits (left room 150, right edge 1150
    // past 900), so it takes the send box's left, 150. On the second screen the left room is only
    // 80, so it goes right (2700, ending at 3000 before 3200).
    QTest::newRow("room on the left") << QRect(0, 0, 1920, 1080) << QRect(900, 100, 700, 600) << 900 - 300;
    QTest::newRow("no room on the left: right") << QRect(0, 0, 1920, 1080) << QRect(200, 100, 700, 600) << 900;
    QTest::newRow("exactly the width on the left") << QRect(0, 0, 1920, 1080) << QRect(300, 0, 700, 600) << 0;
    QTest::newRow("narrow screen: the send box's left edge") << QRect(0, 0, 900, 700) << QRect(150, 50, 700, 600)
                                                             << 150;
    QTest::newRow("second screen") << QRect(1920, 0, 1280, 1024) << QRect(2000, 10, 700, 600) << 2700;
}

void AddressBookTest::placeBesideTheSendBox()
{
    QFETCH(QRect, screen);
    QFETCH(QRect, sendBox);
    QFETCH(int, left);
    // Whatever the left edge, the place takes the send box's top and height and the given width.
    const QRect place = carnetPlace(screen, sendBox, 300);
    QCOMPARE(place, QRect(left, sendBox.top(), 300, sendBox.height()));
}

void AddressBookTest::opensModalBesideTheSendBox()
{
    BookFixture f;
    f.write(kTwoContacts);
    QWidget sendBox;
    sendBox.setGeometry(400, 60, 380, 480);  // the offscreen screen is 800 pixels wide
    sendBox.show();
    QRect place;
    bool modal = false;
    // The first callback records where the book opened, whether it is modal, and ticks Anne; the
    // second presses Fermer so the blocking Show returns.
    auto watch = onNextModal(
        [&](QWidget& window) {
            auto& book = dynamic_cast<frmCarnet&>(window);
            place = book.frameGeometry();
            modal = book.isModal();
            tick(book, 0);
        },
        [](QWidget& window) { dynamic_cast<frmCarnet&>(window).runCommand(frmCarnet::kFermer); });
    // Show blocks until Fermer and must return true here, with a contact ticked.
    QVERIFY(frmCarnet::Show(f.state, &sendBox));
    QVERIFY(*watch);
    QVERIFY(modal);
    // The book sits flush against the send box's left edge, with the same top.
    QCOMPARE(place.right() + 1, sendBox.frameGeometry().left());
    QCOMPARE(place.top(), sendBox.frameGeometry().top());
    // The ticked contact becomes the To text.
    QCOMPARE(mail::AfficherTo(f.state).text, std::string("Anne Lefèvre"));
}

QTEST_MAIN(AddressBookTest)
#include "address_book_test.moc"
