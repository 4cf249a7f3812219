// The send box's window: its command bars and their states, its place
// beside the widget, its life cycle, and the editor commands.
#include <QAction>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMessageBox>
#include <QProgressBar>
#include <QScreen>
#include <QTextBlock>
#include <QToolBar>
#include <QToolButton>
#include <QtTest>

#include "core/html/rtf_reader.h"
#include "gui/mail/attachment_list_widget.h"
#include "gui/mail/mail_bars.h"
#include "gui/mail/mail_forms.h"
#include "gui/mail/rich_text_editor.h"
#include "send_box_support.h"

using namespace ambrelo;
using namespace ambrelo::gui;
using namespace ambrelo::gui::test;

namespace {

// One line per control: its number (0 for a label without one), its
// caption ("" for a hosted field), and whether a separator stands before it.
struct Expected {
    // The value stored in the action's data(), compared with this table.
    int number;
    QString caption;
    // True when a separator action stands between this control and the one before it.
    bool separatorBefore;
};

// One entry per bar, in screen order from top to bottom: the bar's objectName, then its controls
// from left to right. Only the last one, "Fermer", sits in the bottom area; an empty caption means
// a hosted field whose text is not compared. "Attatchment" is the bar's name as the code spells
// it.
const QList<QPair<QString, QList<Expected>>> kBars = {
    {"Standard", {{105, "Envoyer", false}, {123, "Configurer", false}}},
    {"Edition",
     {{100, "Nouveau", false}, {101, "Ouvrir", false}, {102, "Enregistrer", false},
      {103, "Imprimer", true}, {104, "Options d'impression", false}, {106, "Couper", true},
      {107, "Copier", false}, {108, "Coller", false}, {112, "Gras", true}, {113, "Italique", false},
      {114, "Souligné", false}, {109, "Alignement à gauche", true}, {110, "Alignement centré", false},
      {111, "Alignement à droite", false}}},
    {"To", {{117, "A :       ", false}, {118, "", false}}},
    {"Bcc", {{119, "Cc :     ", false}, {120, "", false}}},
    {"Objet", {{121, "Objet :", false}, {122, "", false}}},
    {"Attatchment", {{129, "Ajoutez un fichier joint", false}, {0, " ", false}, {124, "", false}}},
    {"Fermer", {{130, "Arrêter", false}, {127, "Fermer", true}}},
};

// A control hosted as a QLabel shows the label's text; any other control shows its action's text.
QString captionOf(QToolBar& bar, QAction* action)
{
    if (auto* label = qobject_cast<QLabel*>(bar.widgetForAction(action))) {
        return label->text();
    }
    return action->text();
}

}  // namespace

class SendBoxTest : public QObject {
    Q_OBJECT
private slots:
    void barsHoldTheCommandsInOrder();
    void hostedFieldsAndAccessibleNames();
    void updateGivesEnabledAndCheckedStates();
    void opensLeftOrRightOfTheWidget_data();
    void opensLeftOrRightOfTheWidget();
    void loadAndUnloadKeepMailOpen();
    void handOffAppendsToAnOpenBox();
    void saveNameDecidesTheFormat_data();
    void saveNameDecidesTheFormat();
    void saveAndOpenThroughRealFiles();
    void openingOtherFiles();
    void styleFlagsOutliveTheBox();
    void alignmentStaysAsChosen();
    void clipboardIsPlainText();
    void addressBookFillsTheChosenField();
    void nouveauEmptiesEverything();
};

void SendBoxTest::barsHoldTheCommandsInOrder()
{
    SendBoxFixture f;
    f.open();
    // Only direct children are collected, so toolbars nested deeper are not counted.
    QList<QToolBar*> bars = f.box->findChildren<QToolBar*>(Qt::FindDirectChildrenOnly);
    // stable_sort puts top-area bars before bottom-area ones and orders each group by y, which
    // gives the order kBars lists.
    std::stable_sort(bars.begin(), bars.end(), [&f](QToolBar* a, QToolBar* b) {
        const bool aBottom = f.box->toolBarArea(a) == Qt::BottomToolBarArea;
        const bool bBottom = f.box->toolBarArea(b) == Qt::BottomToolBarArea;
        // When exactly one of the two is at the bottom, a comes first only if b is the bottom one.
        return aBottom != bBottom ? bBottom : a->y() < b->y();
    });
    QCOMPARE(bars.size(), kBars.size());
    int previousTop = -1;
    for (int i = 0; i < kBars.size(); ++i) {
        QToolBar& bar = *bars[i];
        QCOMPARE(bar.objectName(), kBars[i].first);
        // Only the last bar is in the bottom area; every other bar must be at the top.
        QCOMPARE(f.box->toolBarArea(&bar), i == kBars.size() - 1 ? Qt::BottomToolBarArea : Qt::TopToolBarArea);
        // A strictly growing y means no two bars share a row.
        QVERIFY2(bar.y() > previousTop, "every bar is a row of its own");
        previousTop = bar.y();
        QList<Expected> seen;
        bool separator = false;
        for (QAction* action : bar.actions()) {
            // A separator is not a control; it only marks the control that follows.
            if (action->isSeparator()) {
                separator = true;
                continue;
            }
            seen.append({action->data().toInt(), captionOf(bar, action), separator});
            // Cleared so the flag applies only to the control right after the separator.
            separator = false;
        }
        QCOMPARE(seen.size(), kBars[i].second.size());
        for (int k = 0; k < seen.size(); ++k) {
            const Expected& want = kBars[i].second[k];
            QCOMPARE(seen[k].number, want.number);
            // Hosted fields have "" in kBars, so their caption is not compared.
            if (!want.caption.isEmpty()) {
                QCOMPARE(seen[k].caption, want.caption);
            }
            QCOMPARE(seen[k].separatorBefore, want.separatorBefore);
        }
    }
    auto* pane = f.box->findChild<QLabel*>(QStringLiteral("StatusPane"));
    QVERIFY(pane != nullptr);
    QCOMPARE(pane->text(), QStringLiteral("Etat"));
    QCOMPARE(pane->toolTip(), QStringLiteral("Mon état"));
    // The status pane is 230 px wide and the progress pane stays hidden while nothing runs.
    QCOMPARE(pane->width(), 230);
    QVERIFY(!f.box->findChild<QProgressBar*>(QStringLiteral("ProgressPane"))->isVisible());
    QCOMPARE(f.box->windowTitle(), QStringLiteral("Boîte d'envoi"));
    // The title bar offers neither a close button nor a system menu.
    QVERIFY(!(f.box->windowFlags() & Qt::WindowCloseButtonHint));
    QVERIFY(!(f.box->windowFlags() & Qt::WindowSystemMenuHint));
}

void SendBoxTest::hostedFieldsAndAccessibleNames()
{
    SendBoxFixture f;
    f.open();
    const QList<QPair<QString, QWidget*>> fields = {
        {"To", f.box->txtTo}, {"Bcc", f.box->txtBcc}, {"Objet", f.box->txtSubject},
        {"Attatchment", f.box->lstAttachments}};
    for (const auto& [bar, field] : fields) {
        // Each field is hosted on the bar of the same name and is 80 px narrower than the window.
        QCOMPARE(field->parentWidget(), f.box->CommandBars->bar(bar));
        QCOMPARE(field->width(), f.box->width() - 80);
    }
    const QList<QPair<QWidget*, QString>> names = {
        {f.box->txtTo, "A :"}, {f.box->txtBcc, "Cc :"}, {f.box->txtSubject, "Objet :"},
        {f.box->lstAttachments, "Fichiers joints"}, {f.box->rtfMail, "Message"}};
    for (const auto& [widget, name] : names) {
        // Accessible names carry no padding: "A :" while the bar's caption is "A :       ".
        QCOMPARE(widget->accessibleName(), name);
    }
    for (QToolBar* bar : f.box->findChildren<QToolBar*>()) {
        for (QAction* action : bar->actions()) {
            if (auto* button = qobject_cast<QToolButton*>(bar->widgetForAction(action))) {
                // Each tool button's accessible name is its action's text with spaces trimmed.
                QCOMPARE(button->accessibleName(), action->text().trimmed());
            }
        }
    }
    // The editor fills the container that the bars leave.
    QCOMPARE(f.box->rtfMail->geometry(), QRect(QPoint(0, 0), f.box->cnrMail->size()));
    // cnrMail covers the central widget's area, and rtfMail fills cnrMail from its top left
    // corner.
    QCOMPARE(f.box->cnrMail->geometry(), f.box->centralWidget()->geometry());
}

void SendBoxTest::updateGivesEnabledAndCheckedStates()
{
    SendBoxFixture f;
    f.open();
    MailBars& bars = *f.box->CommandBars;
    // Builds "n:xy" for each listed command: x is "e" when enabled, y is "c" when checked, and "-"
    // otherwise.
    auto states = [&bars] {
        QString out;
        for (int n : {103, 104, 109, 110, 111, 112, 113, 114, 130, 105}) {
            QAction* a = bars.action(n);
            out += QStringLiteral("%1:%2%3 ").arg(n).arg(a->isEnabled() ? "e" : "-").arg(a->isChecked() ? "c" : "-");
        }
        return out.trimmed();
    };
    // Printing and 130 (Arrêter) start disabled, left alignment is checked, and Envoyer is
    // enabled.
    QCOMPARE(states(), QStringLiteral("103:-- 104:-- 109:ec 110:e- 111:e- 112:e- 113:e- 114:e- 130:-- 105:e-"));
    f.box->runCommand(kAlignDroite);
    f.box->runCommand(kItalique);
    // Alignment is one choice: right replaces left. Italique becomes checked while Gras and
    // Souligné stay unchecked.
    QCOMPARE(states(), QStringLiteral("103:-- 104:-- 109:e- 110:e- 111:ec 112:e- 113:ec 114:e- 130:-- 105:e-"));
    // Printing stays greyed whatever is asked of it.
    f.box->runCommand(kImprimer);
    f.box->runCommand(kOptionsImpression);
    QVERIFY(!bars.action(kImprimer)->isEnabled());
    QVERIFY(!bars.action(kOptionsImpression)->isEnabled());
}

void SendBoxTest::opensLeftOrRightOfTheWidget_data()
{
    QTest::addColumn<int>("widgetLeft");
    QTest::addColumn<bool>("toTheLeft");
    // qRound(7000 / 15.0) = qRound(466.67) = 467, the box width checked below; the rows put the
    // widget 20 px beyond that, 1 px short of it, and at the screen's left edge.
    const int width = qRound(7000 / 15.0);
    QTest::newRow("room on the left") << width + 20 << true;
    QTest::newRow("one pixel short") << width - 1 << false;
    QTest::newRow("at the left edge") << 0 << false;
}

void SendBoxTest::opensLeftOrRightOfTheWidget()
{
    QFETCH(int, widgetLeft);
    QFETCH(bool, toTheLeft);
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    SendBoxFixture f(QPoint(screen.x() + widgetLeft, 20));
    f.box->Form_Load();
    // Form_Load alone gives the box its 467×533 size before it is shown.
    QCOMPARE(f.box->size(), QSize(467, 533));
    // It starts below the screen...
    QVERIFY(f.box->y() >= screen.bottom());
    // A zero interval lets Timer1 step the slide as fast as the event loop turns.
    f.box->Timer1.setInterval(0);
    f.box->show();
    // ...and rises, following the widget if it moves meanwhile.
    QTRY_VERIFY(f.box->y() < screen.bottom() - 100);
    // The widget moves 5 px down mid-slide; the final place is checked against its new position.
    f.widget.move(f.widget.pos() + QPoint(0, 5));
    QTRY_VERIFY(f.box->slideInDone());
    // On the left, the box's outer frame ends at the widget's left edge; on the right, the box
    // starts at the widget's right edge.
    const int expectedLeft = toTheLeft ? f.widget.x() - f.box->frameGeometry().width() : f.widget.x() + f.widget.width();
    QCOMPARE(f.box->x(), expectedLeft);
    // The space from the frame's bottom to the screen's bottom must be 66 to 81 px.
    const int gap = screen.y() + screen.height() - (f.box->y() + f.box->frameGeometry().height());
    QVERIFY2(gap >= 66 && gap <= 81, qPrintable(QString::number(gap)));
    // Focus goes to txtTo when the window can take focus; with no focus widget at all the check
    // passes too.
    QVERIFY(f.box->txtTo->hasFocus() || QApplication::focusWidget() == nullptr);
}

void SendBoxTest::loadAndUnloadKeepMailOpen()
{
    SendBoxFixture f;
    f.state.TabMailTo = {{"Anne", "anne@example.org"}};
    f.state.TabMailBcc = {{"Paul", "paul@example.org"}};
    QVERIFY(!f.state.MailOpen);
    f.open();
    QVERIFY(f.state.MailOpen);
    // Loading sets MailOpen and empties TabMailTo and TabMailBcc.
    QVERIFY(f.state.TabMailTo.empty());
    QVERIFY(f.state.TabMailBcc.empty());
    QSignalSpy unloaded(f.box.get(), &frmMail::unloaded);
    f.box->runCommand(kFermer);
    // Fermer emits unloaded exactly once, clears MailOpen and hides the window.
    QCOMPARE(unloaded.count(), 1);
    QVERIFY(!f.state.MailOpen);
    QVERIFY(!f.box->isVisible());
}

// The hand-off after a batch: the first opening loads the window with the
// batch's copies; with the window open, the next batch's copies are
// appended below, checked.
void SendBoxTest::handOffAppendsToAnOpenBox()
{
    DataFolders folders;
    app::AppState state;
    QWidget widget;
    widget.setGeometry(700, 40, 500, 700);
    const QString dir = folders.path();
    setTabAttach(state, {writeBytes(dir, "a_web.jpg", 1500)});
    MailForms forms{SendBoxServices{}};
    // The first openSendBox creates and loads a box, which sets MailOpen.
    forms.openSendBox(state, widget);
    QVERIFY(forms.sendBox() != nullptr);
    QVERIFY(state.MailOpen);
    setTabAttach(state, {writeBytes(dir, "b_web.jpg", 2500),
                            writeBytes(dir, "c_web.jpg", 3500)});
    frmMail* first = forms.sendBox();
    // The second call keeps the same box and appends the new copies instead of replacing the list.
    forms.openSendBox(state, widget);
    QCOMPARE(forms.sendBox(), first);
    AttachmentListWidget& list = *first->lstAttachments;
    QCOMPARE(list.count(), 3);
    // 1500, 2500 and 3500 bytes, ties rounded to even, give 2, 2 and 4 ko.
    const QStringList texts = {"a_web.jpg   (2 ko)", "b_web.jpg   (2 ko)", "c_web.jpg   (4 ko)"};
    for (int i = 0; i < 3; ++i) {
        QCOMPARE(list.item(i)->text(), texts[i]);
        QCOMPARE(list.item(i)->checkState(), Qt::Checked);
    }
    // The last appended line keeps its own path.
    QCOMPARE(list.pathAt(2), dir + "/c_web.jpg");
    forms.unload();
    QVERIFY(!state.MailOpen);
}

void SendBoxTest::saveNameDecidesTheFormat_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("plainText");
    // Only a ".txt" ending of the file name itself, in any case, means plain text; a dotted folder
    // or ".txt" before another extension does not.
    QTest::newRow("txt") << "/tmp/Message.txt" << true;
    QTest::newRow("TXT") << "/tmp/Message.TXT" << true;
    QTest::newRow("rtf") << "/tmp/Message.rtf" << false;
    QTest::newRow("no extension") << "/tmp/Message" << false;
    QTest::newRow("dotted folder") << "/tmp/notes.txt/Message" << false;
    QTest::newRow("txt inside the name") << "/tmp/Message.txt.rtf" << false;
}

void SendBoxTest::saveNameDecidesTheFormat()
{
    QFETCH(QString, name);
    QFETCH(bool, plainText);
    // saveTypeFor decides from the name alone; no file is written.
    QCOMPARE(saveTypeFor(name) == html::FileType::Text, plainText);
}

void SendBoxTest::saveAndOpenThroughRealFiles()
{
    SendBoxFixture f;
    f.open();
    // Accents and a CRLF break, so the round trip checks both.
    f.box->rtfMail->setText(u"Bonjour à tous\r\nÀ bientôt");
    f.box->rtfMail->setSelStart(0);
    f.box->rtfMail->setSelLength(7);
    // Makes "Bonjour", the first 7 characters, bold.
    f.box->rtfMail->setSelBold(true);
    const QString txt = f.folders.path() + "/Message.txt";
    // A name without extension is saved as RTF, as the rows above show.
    const QString rtf = f.folders.path() + "/Message";
    f.box->chooseFile = [&txt](FileQuestion) { return txt; };
    f.box->runCommand(kEnregistrer);
    f.box->chooseFile = [&rtf](FileQuestion) { return rtf; };
    f.box->runCommand(kEnregistrer);
    QFile plain(txt);
    QVERIFY(plain.open(QIODevice::ReadOnly));
    // The .txt file must not start with an RTF header.
    QVERIFY(!plain.readAll().startsWith("{\\rtf"));
    QFile rich(rtf);
    QVERIFY(rich.open(QIODevice::ReadOnly));
    const QByteArray bytes = rich.readAll();
    QVERIFY(bytes.startsWith("{\\rtf"));
    // readRtf parses the written bytes apart from the window; the first character's format must be
    // bold.
    const auto document = html::readRtf(std::string_view(bytes.constData(), std::size_t(bytes.size())));
    QVERIFY(document.ok());
    QVERIFY(document.value().format(0).bold);

    // Opening the rich file brings the bold back; a cancelled dialog changes nothing.
    f.box->runCommand(kNouveau);
    // An empty answer means the dialog was cancelled, and kOuvrir leaves the emptied editor as it
    // is.
    f.box->chooseFile = [](FileQuestion) { return QString(); };
    f.box->runCommand(kOuvrir);
    QVERIFY(f.box->rtfMail->Text().empty());
    // wait() below turns the event loop until messageLoaded arrives; its true argument reports a
    // successful load.
    QSignalSpy loaded(f.box.get(), &frmMail::messageLoaded);
    f.box->chooseFile = [&rtf](FileQuestion) { return rtf; };
    f.box->runCommand(kOuvrir);
    QVERIFY(loaded.wait(10000));
    QCOMPARE(loaded.first().at(0).toBool(), true);
    QCOMPARE(QString::fromStdU16String(f.box->rtfMail->Text()), QStringLiteral("Bonjour à tous\r\nÀ bientôt"));
    f.box->rtfMail->setSelStart(1);
    // Position 1 lies in "Bonjour", whose bold came back from the file.
    QVERIFY(f.box->rtfMail->SelBold());
}

// A file that is not RTF opens as plain text; a ".doc" that is no Word
// document is refused with a French warning and the message stays as it was.
void SendBoxTest::openingOtherFiles()
{
    SendBoxFixture f;
    f.open();
    QSignalSpy loaded(f.box.get(), &frmMail::messageLoaded);
    const QString notes = f.folders.path() + "/notes.txt";
    QFile text(notes);
    QVERIFY(text.open(QIODevice::WriteOnly));
    // Starts with "{" but not with "{\rtf", and breaks its line with a bare "\n".
    text.write("{pas du RTF}\nLigne deux");
    text.close();
    f.box->openMessageFile(notes);
    QVERIFY(loaded.wait(10000));
    // Read as plain text, with the "\n" turned into "\r\n".
    QCOMPARE(QString::fromStdU16String(f.box->rtfMail->Text()), QStringLiteral("{pas du RTF}\r\nLigne deux"));

    const QString fake = f.folders.path() + "/lettre.doc";
    QFile doc(fake);
    QVERIFY(doc.open(QIODevice::WriteOnly));
    doc.write("Ceci n'est pas un document Word.");
    doc.close();
    QString warning;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    auto watch = onNextModal([&](QWidget& modal) {
        warning = static_cast<QMessageBox&>(modal).text();
        icon = static_cast<QMessageBox&>(modal).icon();
    });
    f.box->openMessageFile(fake);
    // Importing the .doc may take longer, hence the 20 s limit.
    QTRY_VERIFY_WITH_TIMEOUT(*watch, 20000);
    QTRY_COMPARE(loaded.count(), 2);
    // The second messageLoaded carries false for the refused file.
    QCOMPARE(loaded.last().at(0).toBool(), false);
    QVERIFY2(warning.startsWith(QStringLiteral("Impossible d'importer ce document")), qPrintable(warning));
    QCOMPARE(icon, QMessageBox::Warning);
    QCOMPARE(QString::fromStdU16String(f.box->rtfMail->Text()), QStringLiteral("{pas du RTF}\r\nLigne deux"));
}

void SendBoxTest::styleFlagsOutliveTheBox()
{
    DataFolders folders;
    app::AppState state;
    QWidget widget;
    widget.setGeometry(700, 40, 500, 700);
    {
        frmMail box(state, SendBoxServices{}, widget);
        box.Form_Load();
        box.rtfMail->setText(u"un deux");
        box.rtfMail->setSelStart(0);
        box.rtfMail->setSelLength(2);
        // Gras and Souligné set their flags while the two-letter selection is active.
        box.runCommand(kGras);
        box.runCommand(kSouligne);
        QVERIFY(box.rtfMail->SelBold());
        box.runCommand(kFermer);
    }
    // With the box gone, the state keeps IsBold and IsUnderline set and IsItalic clear.
    QVERIFY(state.IsBold);
    QVERIFY(!state.IsItalic);
    QVERIFY(state.IsUnderline);
    // A new box reads the flags back into its Gras and Souligné buttons.
    frmMail again(state, SendBoxServices{}, widget);
    again.Form_Load();
    QVERIFY(again.CommandBars->action(kGras)->isChecked());
    QVERIFY(again.CommandBars->action(kSouligne)->isChecked());
    QVERIFY(!again.CommandBars->action(kItalique)->isChecked());
    QCOMPARE(again.alignChoice(), 0);  // the alignment is the window's own

    // "Gras" twice: the first selection keeps its bold, a new one is not touched.
    again.rtfMail->setText(u"abcdef");
    again.rtfMail->setSelStart(0);
    again.rtfMail->setSelLength(3);
    again.runCommand(kGras);  // off
    again.runCommand(kGras);  // on
    // Gras starts on from IsBold, so the two presses leave "abc" bold; "def" was never selected
    // and stays plain.
    again.rtfMail->setSelStart(3);
    again.rtfMail->setSelLength(3);
    QVERIFY(!again.rtfMail->SelBold());
    again.rtfMail->setSelStart(1);
    QVERIFY(again.rtfMail->SelBold());
}

void SendBoxTest::alignmentStaysAsChosen()
{
    SendBoxFixture f;
    f.open();
    f.box->rtfMail->setText(u"gauche\r\ncentre");
    // "gauche" is 6 characters and "\r\n" 2 more, so index 9 lies inside "centre".
    f.box->rtfMail->setSelStart(9);
    f.box->runCommand(kAlignCentre);
    // SelAlignment 2 is centre here, and 0 below is left.
    QCOMPARE(f.box->rtfMail->SelAlignment(), 2);
    // After the command the editor has focus, or nothing does.
    QVERIFY(f.box->rtfMail->hasFocus() || QApplication::focusWidget() == nullptr);
    // The caret goes back into the left-aligned paragraph: the choice stays.
    f.box->rtfMail->setSelStart(1);
    QCOMPARE(f.box->rtfMail->SelAlignment(), 0);
    // refreshBars keeps the last chosen alignment checked, whatever the paragraph under the caret.
    f.box->refreshBars();
    QVERIFY(f.box->CommandBars->action(kAlignCentre)->isChecked());
    QVERIFY(!f.box->CommandBars->action(kAlignGauche)->isChecked());
}

void SendBoxTest::clipboardIsPlainText()
{
    SendBoxFixture f;
    f.open();
    QClipboard* clipboard = QApplication::clipboard();
    // A known text, so the first checks can see whether anything overwrote it.
    clipboard->setText(QStringLiteral("avant"));
    f.box->rtfMail->setText(u"un deux trois");
    // Nothing selected: "Couper" and "Copier" leave the clipboard alone.
    f.box->rtfMail->setSelStart(3);
    f.box->runCommand(kCouper);
    f.box->runCommand(kCopier);
    QCOMPARE(clipboard->text(), QStringLiteral("avant"));
    // From 3, 5 characters select "deux ", which is made bold before the cut.
    f.box->rtfMail->setSelStart(3);
    f.box->rtfMail->setSelLength(5);
    f.box->rtfMail->setSelBold(true);
    f.box->runCommand(kCouper);
    // Only the plain text reaches the clipboard.
    QCOMPARE(clipboard->text(), QStringLiteral("deux "));
    QCOMPARE(QString::fromStdU16String(f.box->rtfMail->Text()), QStringLiteral("un trois"));
    f.box->rtfMail->setSelStart(8);
    // Position 8 is the end of "un trois".
    f.box->runCommand(kColler);
    QCOMPARE(QString::fromStdU16String(f.box->rtfMail->Text()), QStringLiteral("un troisdeux "));
    f.box->rtfMail->setSelStart(10);
    // Position 10 lies inside the pasted text.
    QVERIFY2(!f.box->rtfMail->SelBold(), "formatting is never pasted");
}

void SendBoxTest::addressBookFillsTheChosenField()
{
    SendBoxFixture f;
    f.open();
    // The names the fixture's address book hands back for each field.
    f.picksTo = {{"Anne", "anne@example.org"}, {"Paul", "paul@example.org"}};
    f.picksBcc = {{"Marie", "marie@example.org"}};
    f.box->txtTo->setText(QStringLiteral("typed by hand"));
    // kCarnetTo replaces the hand-typed text with the picked names joined by ", ".
    f.box->runCommand(kCarnetTo);
    QCOMPARE(f.box->txtTo->text(), QStringLiteral("Anne, Paul"));
    // CarnetForBcc tells which field the book fills: false for To, true for Bcc.
    QVERIFY(!f.state.CarnetForBcc);
    f.box->runCommand(kCarnetBcc);
    QVERIFY(f.state.CarnetForBcc);
    QCOMPARE(f.box->txtBcc->text(), QStringLiteral("Marie"));
    // Filling Bcc leaves To as it was.
    QCOMPARE(f.box->txtTo->text(), QStringLiteral("Anne, Paul"));
    // Confirming with nobody picked empties the field.
    f.picksTo.clear();
    f.box->runCommand(kCarnetTo);
    QCOMPARE(f.box->txtTo->text(), QString());
    // One opening per command: two for To, one for Bcc.
    QCOMPARE(f.addressBookOpenings, 3);
}

void SendBoxTest::nouveauEmptiesEverything()
{
    SendBoxFixture f;
    const QString dir = f.folders.path();
    // An attachment from an earlier batch that kNouveau must remove.
    setTabAttach(f.state, {writeBytes(dir, "old_web.jpg", 4000)});
    f.open();
    f.box->txtTo->setText("a@example.org");
    f.box->txtBcc->setText("b@example.org");
    f.box->txtSubject->setText("Vacances");
    f.box->rtfMail->setText(u"texte");
    // Nouveau clears the three fields, the editor and the attachment list.
    f.box->runCommand(kNouveau);
    for (QLineEdit* field : {f.box->txtTo, f.box->txtBcc, f.box->txtSubject}) {
        QVERIFY(field->text().isEmpty());
    }
    QVERIFY(f.box->rtfMail->Text().empty());
    QCOMPARE(f.box->lstAttachments->count(), 0);
    // A new batch: only its copies, each with its own path and weight.
    setTabAttach(f.state, {writeBytes(dir, "new1_web.jpg", 2000),
                              writeBytes(dir, "new2_web.jpg", 6000)});
    // TransfertAttach loads state.TabAttach into the emptied list.
    f.box->TransfertAttach();
    QCOMPARE(f.box->lstAttachments->count(), 2);
    QCOMPARE(f.box->lstAttachments->item(0)->text(), QStringLiteral("new1_web.jpg   (2 ko)"));
    QCOMPARE(f.box->lstAttachments->pathAt(1), dir + "/new2_web.jpg");
    // The model holds only the two new entries, in batch order.
    const auto& entries = f.box->attachments().list().entries();
    QCOMPARE(entries.size(), std::size_t(2));
    QCOMPARE(QString::fromStdString(entries[1].path), dir + "/new2_web.jpg");
    // 2000 / 1000 and 6000 / 1000 give weights 2 and 6.
    QCOMPARE(f.box->attachments().weights().TabPoids(), (std::vector<std::int32_t>{2, 6}));
}

// QTEST_MAIN builds a main() that runs each private slot; the .moc include is needed because the
// Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(SendBoxTest)
#include "send_box_test.moc"
