// Drops on the widget: folders, files, a folder among files, text, and a
// drop while a batch runs; the progress panel and the end of a batch.
#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMessageBox>
#include <QMimeData>
#include <QProgressBar>
#include <QtTest>

#include "gui/app/frm_controls.h"
#include "gui_test_support.h"

using namespace ambrelo::gui;
using namespace ambrelo::gui::test;

namespace {

// The caller owns the returned QMimeData; the tests hold it in a QScopedPointer.
QMimeData* filesData(const QStringList& paths)
{
    auto* data = new QMimeData;
    QList<QUrl> urls;
    for (const QString& path : paths) {
        urls << QUrl::fromLocalFile(path);
    }
    data->setUrls(urls);
    return data;
}

// Converts to the std::vector<std::string> form of AppState's lists, so QCOMPARE can check them
// directly.
std::vector<std::string> toStd(const QStringList& list)
{
    std::vector<std::string> out;
    for (const QString& s : list) {
        out.push_back(s.toStdString());
    }
    return out;
}

// Expected WebDir for files taken from folder, e.g. "/t/Photos" gives "/t/Photos/Ambrelo_Web/",
// with its trailing slash.
QString web(const QString& folder) { return folder + QStringLiteral("/Ambrelo_Web/"); }

}  // namespace

class DropsTest : public QObject {
    Q_OBJECT
private slots:
    void dropOfAFolderTakesItsOwnFiles();
    void dropOfFilesKeepsTheirOrder();
    void folderFirstTakesOnlyThatFolder();
    void textDoesNothing();
    void dropDuringABatchIsRefused();
    void copiesFolderThatCannotExistIsSaidFirst();
    void everyDropDuringABatchIsAnswered();
    void inlineBatchRunsOnTheCallingThread();
    void failedPhotoIsToldWithoutHoldingTheWidget();
};

void DropsTest::dropOfAFolderTakesItsOwnFiles()
{
    WidgetFixture f;
    const QString photos = f.folders.path() + QStringLiteral("/Photos");
    QDir().mkpath(photos + QStringLiteral("/sous-dossier"));
    writePhoto(photos, QStringLiteral("b.jpg"));
    writePhoto(photos, QStringLiteral("a.jpg"));
    writePhoto(photos + QStringLiteral("/sous-dossier"), QStringLiteral("c.jpg"));
    QScopedPointer<QMimeData> data(filesData({photos}));

    f.widget->Form_OLEDragDrop(*data);
    // Only the folder's own files are taken, sorted by name: a.jpg comes before b.jpg although
    // b.jpg was written first, and sous-dossier/c.jpg is left out.
    QCOMPARE(f.state.TabDropped, toStd({photos + QStringLiteral("/a.jpg"), photos + QStringLiteral("/b.jpg")}));
    QCOMPARE(QString::fromStdString(f.state.WebDir), web(photos));
    // The batch runs on a worker, so the test waits until IsBusy clears and then until the
    // progress panel hides.
    QTRY_VERIFY(!f.state.IsBusy);
    QTRY_VERIFY(!f.widget->controls().progressVisible());
    // The bar is left at the number of files handled, 2.
    QCOMPARE(f.widget->controls().ProgressBar->value(), 2);
    QVERIFY(QFile::exists(web(photos) + QStringLiteral("a_web.jpg")));
    QVERIFY(QFile::exists(web(photos) + QStringLiteral("b_web.jpg")));
    QVERIFY(!QFile::exists(web(photos) + QStringLiteral("c_web.jpg")));
    QCOMPARE(f.widget->cursor().shape(), Qt::ArrowCursor);
    // With IsNotMyMail false, the send box is opened once at the end of the batch.
    QTRY_COMPARE(f.sendBoxOpenings, 1);
    // Emptying the list keeps teardown's close from asking about or deleting these copies.
    f.state.TabWebCopies.clear();
}

void DropsTest::dropOfFilesKeepsTheirOrder()
{
    WidgetFixture f;
    const QString a = writePhoto(f.folders.path(), QStringLiteral("z.jpg"));
    const QString b = writePhoto(f.folders.path(), QStringLiteral("y.jpg"));
    QScopedPointer<QMimeData> data(filesData({a, b}));
    f.state.IsNotMyMail = true;

    f.widget->Form_OLEDragDrop(*data);
    // Dropped files keep the order of the drop (z.jpg before y.jpg) instead of being sorted, and
    // their copies go to their parent folder's Ambrelo_Web.
    QCOMPARE(f.state.TabDropped, toStd({a, b}));
    QCOMPARE(QString::fromStdString(f.state.WebDir), web(f.folders.path()));
    QTRY_VERIFY(!f.state.IsBusy);
    // TabAttach gets one entry per converted photo.
    QCOMPARE(f.state.TabAttach.size(), std::size_t{2});
    // The wait leaves time for a late send box; none is expected while IsNotMyMail is set.
    QTest::qWait(150);
    QCOMPARE(f.sendBoxOpenings, 0);  // the user picks the copies up himself
    f.state.TabWebCopies.clear();
}

void DropsTest::folderFirstTakesOnlyThatFolder()
{
    WidgetFixture f;
    const QString folder = f.folders.path() + QStringLiteral("/Dossier");
    QDir().mkpath(folder);
    writePhoto(folder, QStringLiteral("in.jpg"));
    const QString outside = writePhoto(f.folders.path(), QStringLiteral("out.jpg"));
    QScopedPointer<QMimeData> data(filesData({folder, outside}));

    f.widget->Form_OLEDragDrop(*data);
    // When the first item dropped is a folder, the items after it are ignored: out.jpg is not
    // taken and its folder is not used for WebDir.
    QCOMPARE(f.state.TabDropped, toStd({folder + QStringLiteral("/in.jpg")}));
    QCOMPARE(QString::fromStdString(f.state.WebDir), web(folder));
    QTRY_VERIFY(!f.state.IsBusy);
    f.state.TabWebCopies.clear();
}

void DropsTest::textDoesNothing()
{
    WidgetFixture f;
    f.state.TabDropped = {"avant"};
    f.state.IsCancelled = true;
    QMimeData text;
    text.setText(QStringLiteral("/etc/passwd"));
    // Plain text, even when it looks like a path, leaves TabDropped as it was.
    f.widget->Form_OLEDragDrop(text);
    QMimeData link;
    link.setUrls({QUrl(QStringLiteral("https://example.org/photo.jpg"))});
    // A URL that is not a local file is refused the same way.
    f.widget->Form_OLEDragDrop(link);
    QCOMPARE(f.state.TabDropped, std::vector<std::string>{"avant"});
    QVERIFY(!f.state.IsBusy);
    QVERIFY(!f.state.IsCancelled);  // cleared before the data is looked at
}

void DropsTest::dropDuringABatchIsRefused()
{
    WidgetFixture f;
    const QString photo = writePhoto(f.folders.path(), QStringLiteral("x.jpg"));
    QScopedPointer<QMimeData> data(filesData({photo}));
    // Setting IsBusy by hand stands for a running batch; the drop must show the busy box and leave
    // TabDropped untouched.
    f.state.IsBusy = true;  // a batch holds the worker
    f.state.TabDropped = {"en cours"};
    QString title;
    QString text;
    const auto watch = onNextModal([&](QWidget& box) {
        title = box.windowTitle();
        text = qobject_cast<QMessageBox*>(&box)->text();
    });
    f.widget->Form_OLEDragDrop(*data);
    QCOMPARE(title, QStringLiteral("  Brevano-Ambrelo  "));
    QCOMPARE(text, QStringLiteral("Traitement en cours..."));
    QCOMPARE(f.state.TabDropped, std::vector<std::string>{"en cours"});
    // Cleared so teardown does not meet a batch that seems to be running.
    f.state.IsBusy = false;
}

void DropsTest::copiesFolderThatCannotExistIsSaidFirst()
{
    WidgetFixture f;
    const QString photo = writePhoto(f.folders.path(), QStringLiteral("x.jpg"));
    // A plain file named Ambrelo_Web takes the place of the copies folder, so that folder cannot
    // be made.
    QFile blocker(f.folders.path() + QStringLiteral("/Ambrelo_Web"));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    QScopedPointer<QMimeData> data(filesData({photo}));
    QString text;
    int boxes = 0;
    const auto watch = onNextModal([&](QWidget& box) {
        ++boxes;
        text = qobject_cast<QMessageBox*>(&box)->text();
    });
    f.widget->Form_OLEDragDrop(*data);
    // Exactly one box, naming the blocked path in « » quotes with its reason; no batch starts, and
    // after 100 ms there are still no attachments.
    QCOMPARE(boxes, 1);
    QVERIFY2(text.contains(QStringLiteral("« ") + f.folders.path() + QStringLiteral("/Ambrelo_Web »")), qPrintable(text));
    QVERIFY2(text.contains(QStringLiteral("un fichier porte déjà ce nom")), qPrintable(text));
    QVERIFY(!f.state.IsBusy);
    QVERIFY(!f.widget->controls().progressVisible());
    QTest::qWait(100);
    QCOMPARE(f.state.TabAttach.size(), std::size_t{0});
}

// Wherever it lands (the card, or the progress panel over the drop target)
// and whatever it carries, a drop during a batch is taken and answered.
void DropsTest::everyDropDuringABatchIsAnswered()
{
    WidgetFixture f;
    const QString photo = writePhoto(f.folders.path(), QStringLiteral("x.jpg"));
    // Shows the progress panel and moves it onto the widget, so drops can land on the panel as
    // well as on the card.
    f.widget->controls().showProgress(3, 1);
    f.widget->controls().move(f.widget->pos());
    f.state.IsBusy = true;
    f.state.TabDropped = {"en cours"};
    QMimeData text;
    text.setText(QStringLiteral("quelques mots"));
    QScopedPointer<QMimeData> files(filesData({photo}));
    struct Case {
        const char* what;
        QWidget* target;
        QPoint at;
        const QMimeData* data;
    };
    // Each point is given in its target's own coordinates; the panel cases and the card cases
    // cover both kinds of data.
    const Case cases[] = {
        {"files on the progress panel", &f.widget->controls(), QPoint(200, 370), files.data()},
        {"text on the progress panel", &f.widget->controls(), QPoint(200, 370), &text},
        {"text on the card", f.widget.get(), QPoint(250, 200), &text},
        {"files on the card", f.widget.get(), QPoint(250, 200), files.data()},
    };
    for (const Case& c : cases) {
        QDragEnterEvent enter(c.at, Qt::CopyAction, c.data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(c.target, &enter);
        // The enter event must be accepted, or a real drag would never deliver the drop.
        QVERIFY2(enter.isAccepted(), c.what);
        QString said;
        // A new watch for each case, since a watch stops its timer after acting on one box.
        const auto watch = onNextModal([&](QWidget& box) { said = qobject_cast<QMessageBox*>(&box)->text(); });
        QDropEvent drop(QPointF(c.at), Qt::CopyAction, c.data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(c.target, &drop);
        // The box may come up only after sendEvent returns, hence the wait of up to 2 s.
        QTRY_COMPARE_WITH_TIMEOUT(said, QStringLiteral("Traitement en cours..."), 2000);
        QCOMPARE(f.state.TabDropped, std::vector<std::string>{"en cours"});
    }
    f.state.IsBusy = false;
    f.widget->controls().hideProgress();
}

void DropsTest::inlineBatchRunsOnTheCallingThread()
{
    WidgetFixture f;
    f.state.RunInline = true;
    const QString photo = writePhoto(f.folders.path(), QStringLiteral("sur-place.jpg"));
    QScopedPointer<QMimeData> data(filesData({photo}));
    f.widget->Form_OLEDragDrop(*data);
    // Done by the time the drop returns: no worker thread was involved.
    QVERIFY(!f.state.IsBusy);
    QVERIFY(QFile::exists(web(f.folders.path()) + QStringLiteral("sur-place_web.jpg")));
    QVERIFY(!f.widget->controls().progressVisible());
    f.state.TabWebCopies.clear();
}

void DropsTest::failedPhotoIsToldWithoutHoldingTheWidget()
{
    WidgetFixture f;
    f.state.RunInline = true;
    const QString good = writePhoto(f.folders.path(), QStringLiteral("bonne.jpg"));
    QFile empty(f.folders.path() + QStringLiteral("/vide.jpg"));
    QVERIFY(empty.open(QIODevice::WriteOnly));
    empty.close();
    QScopedPointer<QMimeData> data(filesData({empty.fileName(), good}));
    f.widget->Form_OLEDragDrop(*data);
    QMessageBox* notice = nullptr;
    // The failure notice is found among the visible top-level message boxes, since it is not
    // modal.
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (auto* box = qobject_cast<QMessageBox*>(top); box && box->isVisible()) notice = box;
    }
    QVERIFY(notice != nullptr);
    QCOMPARE(notice->text(), QStringLiteral("1 photo n'a pas pu être convertie."));
    // The failure count goes in the main text and the "name : reason" line in the informative
    // text.
    QCOMPARE(notice->informativeText(), QStringLiteral("vide.jpg : fichier vide"));
    // No modal widget is active, so the notice does not block the widget.
    QVERIFY(QApplication::activeModalWidget() == nullptr);  // the widget still answers
    QVERIFY(QFile::exists(web(f.folders.path()) + QStringLiteral("bonne_web.jpg")));
    // The notice is closed so it does not outlive this test.
    notice->close();
    f.state.TabWebCopies.clear();
}

QTEST_MAIN(DropsTest)
#include "drops_test.moc"
