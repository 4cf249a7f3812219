// First use and closing: frm_Premiere, and frm_Suppression with the
// deletion of the run's web copies.
#include <QCheckBox>
#include <QLabel>
#include <QMimeData>
#include <QPushButton>
#include <QRadioButton>
#include <QtTest>

#include "gui/app/frm_premiere.h"
#include "gui/app/frm_suppression.h"
#include "gui_test_support.h"

using namespace ambrelo::gui;
using namespace ambrelo::gui::test;

namespace {

// Two copies of earlier batches in two web folders, recorded as the run's.
QStringList makeCopies(WidgetFixture& f)
{
    QStringList copies;
    // Each of the two folders gets one real copy, recorded in TabWebCopies in creation order.
    for (const QString& folder : {QStringLiteral("/a/Ambrelo_Web"), QStringLiteral("/b/Ambrelo_Web")}) {
        QDir().mkpath(f.folders.path() + folder);
        copies << writePhoto(f.folders.path() + folder, QStringLiteral("IMG_web.jpg"));
        f.state.TabWebCopies.append(copies.last().toStdString());
    }
    // A third recorded path never exists, so closing must cope with a listed copy that is already
    // gone; only the two real copies are returned.
    f.state.TabWebCopies.append((f.folders.path() + QStringLiteral("/gone_web.jpg")).toStdString());
    return copies;
}

bool anyExists(const QStringList& files)
{
    // True if at least one path still exists; an empty list gives false.
    return std::any_of(files.begin(), files.end(), [](const QString& p) { return QFile::exists(p); });
}

}  // namespace

class DialogsTest : public QObject {
    Q_OBJECT
private slots:
    void premiereShowsTheSendBoxChoice();
    void premiereFollowsTheSetting();
    void closingWithoutCopiesAsksNothing();
    void closingAsksAndDeletesOnlyWhenTicked_data();
    void closingAsksAndDeletesOnlyWhenTicked();
    void closingWithIsEraseDeletesSilently();
    void closingDuringABatchWaitsForIt();
};

void DialogsTest::premiereShowsTheSendBoxChoice()
{
    ambrelo::app::AppState state;
    state.IsFirstUse = true;
    frm_Premiere dialog(state);
    // IsFirstUse is cleared by the constructor itself, before the dialog is ever shown.
    QVERIFY(!state.IsFirstUse);
    QCOMPARE(dialog.windowTitle(), QStringLiteral("                                 Première utilisation"));
    // Option1 is the default while IsNotMyMail starts false.
    QVERIFY(dialog.Option1->isChecked());
    QVERIFY(!dialog.Option2->isChecked());
    QVERIFY(dialog.Option1->text().startsWith(QStringLiteral("Boîte d'envoi de l'ambrelo :")));
    QVERIFY(dialog.Option1->text().endsWith(QStringLiteral("Les photos sont transférées automatiquement.")));
    QVERIFY(dialog.Option2->text().startsWith(QStringLiteral("Autre logiciel de messagerie :")));
    QCOMPARE(dialog.lblInfo->text(), QStringLiteral("Retrouvez ces options en activant l'icône :"));
    QCOMPARE(dialog.size(), QSize(411, 303));

    dialog.show();
    // Each radio click writes IsNotMyMail back at once, in both directions.
    dialog.Option2->click();
    QVERIFY(state.IsNotMyMail);
    dialog.Option1->click();
    QVERIFY(!state.IsNotMyMail);
    QTest::mouseClick(dialog.cmdFermer, Qt::LeftButton);
    QVERIFY(!dialog.isVisible());
}

void DialogsTest::premiereFollowsTheSetting()
{
    ambrelo::app::AppState state;
    state.IsNotMyMail = true;
    // With IsNotMyMail already true, Option2 starts checked and the constructor leaves the setting
    // as it was.
    frm_Premiere dialog(state);
    QVERIFY(dialog.Option2->isChecked());
    QVERIFY(state.IsNotMyMail);
}

void DialogsTest::closingWithoutCopiesAsksNothing()
{
    WidgetFixture f;
    // An empty inspect callback still marks the watch as having run, so *asked tells whether any
    // dialog came up.
    const auto asked = onNextModal([](QWidget&) {});
    f.widget->close();
    QCOMPARE(f.optionsSaved, 1);
    // The wait gives the 10 ms watch timer several turns to catch a dialog that opens late.
    QTest::qWait(50);
    QVERIFY(!*asked);
}

void DialogsTest::closingAsksAndDeletesOnlyWhenTicked_data()
{
    QTest::addColumn<bool>("tick");
    QTest::newRow("box not ticked") << false;
    QTest::newRow("box ticked") << true;
}

void DialogsTest::closingAsksAndDeletesOnlyWhenTicked()
{
    QFETCH(bool, tick);
    WidgetFixture f;
    const QStringList copies = makeCopies(f);
    QString caption;
    bool tickedAtOpen = true;
    // The first callback reads the dialog as it opens; the second ticks or unticks chkFichiers and
    // presses cmdTerminer instead of the default reject.
    const auto watch = onNextModal(
        [&](QWidget& dialog) {
            caption = dialog.windowTitle();
            tickedAtOpen = qobject_cast<frm_Suppression*>(&dialog)->chkFichiers->isChecked();
        },
        [tick](QWidget& dialog) {
            auto& closing = *qobject_cast<frm_Suppression*>(&dialog);
            closing.chkFichiers->setChecked(tick);
            QTest::mouseClick(closing.cmdTerminer, Qt::LeftButton);
        });
    f.widget->close();
    QCOMPARE(caption, QStringLiteral("Fermeture"));
    // chkFichiers starts unticked, so deleting the copies takes an explicit choice.
    QVERIFY(!tickedAtOpen);
    if (tick) {
        QVERIFY(!anyExists(copies));
    } else {
        QVERIFY(QFile::exists(copies[0]) && QFile::exists(copies[1]));
    }
    // Only the copy files are deleted; both Ambrelo_Web folders remain either way.
    QVERIFY(QDir(f.folders.path() + QStringLiteral("/a/Ambrelo_Web")).exists());
    QVERIFY(QDir(f.folders.path() + QStringLiteral("/b/Ambrelo_Web")).exists());
    // The options are saved exactly once whichever choice is made.
    QCOMPARE(f.optionsSaved, 1);
}

void DialogsTest::closingWithIsEraseDeletesSilently()
{
    WidgetFixture f;
    const QStringList copies = makeCopies(f);
    // With IsErase set, closing deletes the recorded copies without showing frm_Suppression.
    f.state.IsErase = true;
    const auto asked = onNextModal([](QWidget&) {});
    f.widget->close();
    QVERIFY(!anyExists(copies));
    QTest::qWait(50);
    QVERIFY(!*asked);
}

void DialogsTest::closingDuringABatchWaitsForIt()
{
    WidgetFixture f;
    const QString photos = f.folders.path() + QStringLiteral("/Lot");
    QDir().mkpath(photos);
    for (int i = 0; i < 6; ++i) {
        // Six 2400x1800 photos keep the worker busy long enough for close to arrive while the
        // batch still runs.
        writePhoto(photos, QStringLiteral("p%1.jpg").arg(i), 2400, 1800);
    }
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(photos)});
    f.widget->Form_OLEDragDrop(data);
    QVERIFY(f.state.IsBusy);
    f.state.IsErase = true;
    f.widget->close();
    // The batch stopped after its current file, and every copy it had made
    // was on the list the closing deleted.
    QVERIFY(!f.state.IsBusy);
    // Fewer than six copies means the batch stopped before its end.
    QVERIFY(f.state.TabWebCopies.size() < 6);
    // An empty Ambrelo_Web folder shows that every copy made before the stop was deleted on
    // closing.
    QCOMPARE(QDir(photos + QStringLiteral("/Ambrelo_Web")).entryList(QDir::Files), QStringList());
}

QTEST_MAIN(DialogsTest)
#include "dialogs_test.moc"
