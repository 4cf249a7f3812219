// The logo's menu: its entries, their states, and what they do.
#include <QLabel>
#include <QMenu>
#include <cmath>
#include <QRadioButton>
#include <QtTest>

#include "gui/app/frm_premiere.h"
#include "gui/app/widget_menu.h"
#include "gui_test_support.h"

using namespace ambrelo::gui;
using namespace ambrelo::gui::test;

namespace {

struct Entry {
    int id;
    QString text;
    bool enabled;
    bool checked;
};

// What the menu shows once it is open.
QList<Entry> shownEntries(QWidget& popup)
{
    QList<Entry> entries;
    for (QAction* action : qobject_cast<QMenu*>(&popup)->actions()) {
        entries.append({action->isSeparator() ? -1 : action->data().toInt(), action->text(),
                        action->isEnabled(), action->isChecked()});
    }
    return entries;
}

QList<Entry> openMenu(WidgetFixture& f)
{
    QList<Entry> entries;
    const auto shown = onNextModal([&](QWidget& popup) { entries = shownEntries(popup); });
    f.widget->AfficherMenu();
    [&] { QVERIFY(*shown); }();
    return entries;
}

// Chooses entry `id` of the open menu as a user would, with the keyboard.
void pick(QWidget& popup, int id)
{
    auto& menu = *qobject_cast<WidgetMenu*>(&popup);
    menu.setActiveAction(menu.entry(id));
    QTest::keyClick(&menu, Qt::Key_Return);
}

// Opens the menu and chooses entry `id`.
void choose(WidgetFixture& f, int id)
{
    const auto watch = onNextModal([](QWidget&) {}, [id](QWidget& popup) { pick(popup, id); });
    f.widget->AfficherMenu();
}

// WCAG's contrast ratio between two colours (1 = the same, 21 = black on white).
double contrast(QColor a, QColor b)
{
    auto luminance = [](QColor c) {
        auto channel = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
        return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
    };
    const double la = luminance(a);
    const double lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

}  // namespace

class MenuTest : public QObject {
    Q_OBJECT
private slots:
    void entriesInOrderWithTheirStates();
    void togglesAndSendBoxEntry();
    void choiceOfMailProgramOpensTheDialog();
    void standsOutFromTheCard();
};

void MenuTest::entriesInOrderWithTheirStates()
{
    WidgetFixture f;
    const QList<Entry> entries = openMenu(f);
    QCOMPARE(entries.size(), 5);
    const int ids[] = {100, 101, -1, 102, 103};
    const QString texts[] = {
        QStringLiteral("Choix du logiciel de messagerie."),
        QStringLiteral("Ouvrir le logiciel de messagerie de l'ambrelo."),
        QString(),
        QStringLiteral("Limiter à 5 Mo la taille des fichiers envoyés."),
        QStringLiteral("Supprimer automatiquement les copies web."),
    };
    for (int i = 0; i < 5; ++i) {
        QCOMPARE(entries[i].id, ids[i]);
        QCOMPARE(entries[i].text, texts[i]);
        QVERIFY(entries[i].enabled);
        QVERIFY(!entries[i].checked);
    }
}

void MenuTest::togglesAndSendBoxEntry()
{
    WidgetFixture f;
    choose(f, 102);
    QVERIFY(f.state.IsLimited);
    choose(f, 103);
    QVERIFY(f.state.IsErase);
    f.state.MailOpen = true;
    QList<Entry> entries = openMenu(f);
    QVERIFY(!entries[1].enabled);  // the send box is open already
    QVERIFY(entries[3].checked);
    QVERIFY(entries[4].checked);

    choose(f, 102);
    QVERIFY(!f.state.IsLimited);
    QCOMPARE(f.optionsSaved, 0);  // written only when the widget closes

    f.state.MailOpen = false;
    choose(f, 101);
    QVERIFY(f.widget->Timer4.isActive());
    QTRY_COMPARE(f.sendBoxOpenings, 1);
    QVERIFY(!f.widget->Timer4.isActive());
}

void MenuTest::choiceOfMailProgramOpensTheDialog()
{
    WidgetFixture f;
    QString caption;
    std::shared_ptr<ModalWatch> dialogSeen;
    const auto menuWatch = onNextModal([](QWidget&) {}, [&](QWidget& popup) {
        pick(popup, 100);
        dialogSeen = onNextModal([&](QWidget& dialog) {
            caption = dialog.windowTitle();
            qobject_cast<frm_Premiere*>(&dialog)->Option2->click();
        });
    });
    f.widget->AfficherMenu();
    QVERIFY(dialogSeen && *dialogSeen);
    QCOMPARE(caption, QStringLiteral("                        Choix du logiciel de messagerie"));
    QVERIFY(f.state.IsNotMyMail);
}

// The menu opens over the dark card: its frame and its face must both stand
// out from it at first sight, not by one shade.
void MenuTest::standsOutFromTheCard()
{
    WidgetFixture f;
    const QColor card(39, 43, 49);  // the card around the logo
    QImage shot;
    const auto shown = onNextModal([&](QWidget& popup) { shot = popup.grab().toImage(); });
    f.widget->AfficherMenu();
    QVERIFY(*shown);
    QVERIFY(!shot.isNull());
    const int middle = shot.height() / 2;
    for (int x : {0, 1}) {  // a frame of two pixels at least
        const QColor edge = shot.pixelColor(x, middle);
        QVERIFY2(contrast(edge, card) >= 3.0, qPrintable(QStringLiteral("frame %1 at x=%2").arg(edge.name()).arg(x)));
    }
    const QColor face = shot.pixelColor(shot.width() / 2, 3);
    QVERIFY2(contrast(face, card) >= 4.5, qPrintable(QStringLiteral("face %1").arg(face.name())));
}

QTEST_MAIN(MenuTest)
#include "menu_test.moc"
