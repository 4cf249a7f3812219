// The send box's attachment list: sizes and weights read from real files,
// drops on the list, check marks, and the preview of a clicked picture.
#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QLabel>
#include <QtTest>

#include "gui/mail/attachment_list_widget.h"
#include "gui/mail/attachment_preview.h"
#include "gui/mail/mail_bars.h"
#include "send_box_support.h"

using namespace ambrelo;
using namespace ambrelo::gui;
using namespace ambrelo::gui::test;

namespace {

// Reads the text of the box's child label named "StatusPane", where the total weight shows as
// "Poids des fichiers : N ko".
QString statusText(frmMail& box) { return box.findChild<QLabel*>(QStringLiteral("StatusPane"))->text(); }

// Gathers every row's text in list order, so a whole list can be compared with one QStringList.
QStringList lines(const AttachmentListWidget& list)
{
    QStringList out;
    for (int i = 0; i < list.count(); ++i) {
        out << list.item(i)->text();
    }
    return out;
}

void drop(frmMail& box, const QStringList& paths)
{
    // The spy exists before the drop so the dropFilled emission is recorded; wait() then turns the
    // event loop for up to 20 s, and the check fails if the fill never ends.
    QSignalSpy filled(&box, &frmMail::dropFilled);
    // dropOnList takes std::string paths, converted here in the given order; that order matters,
    // since the first item decides how a dropped folder is treated.
    std::vector<std::string> items;
    for (const QString& path : paths) {
        items.push_back(path.toStdString());
    }
    box.dropOnList(items);
    QVERIFY(filled.wait(20000));
}

}  // namespace

class SendBoxAttachmentsTest : public QObject {
    Q_OBJECT
private slots:
    void sizesAndWeightFromTheFiles();
    void uncheckingUpdatesTheWeightAtOnce();
    void dropOfAFolderFirstTakesItsFiles();
    void dropOfFilesFirstTakesEveryItem();
    void largeFolderDropKeepsTheWindowAnswering();
    void vanishedFileWeighsNothing();
    void previewShowsPicturesAndHidesOthers();
    void previewOfBadFilesFailsAlone_data();
    void previewOfBadFilesFailsAlone();
    void laterClickWins();
    void addFromDialogAndCancel();
};

void SendBoxAttachmentsTest::sizesAndWeightFromTheFiles()
{
    SendBoxFixture f;
    const QString dir = f.folders.path();
    setTabAttach(f.state, {writeBytes(dir, "a.jpg", 999), writeBytes(dir, "b.jpg", 499), writeBytes(dir, "c.jpg", 2500),
                           writeBytes(dir, "d.jpg", 4999999)});
    f.open();
    // Each line's ko is rounded to the nearest, ties to even: 999 → 1, 499 → 0, 2500 → 2, 4999999
    // → 5000.
    QCOMPARE(lines(*f.box->lstAttachments),
             QStringList({"a.jpg   (1 ko)", "b.jpg   (0 ko)", "c.jpg   (2 ko)", "d.jpg   (5000 ko)"}));
    // 999 + 499 + 2500 + 4999999 bytes: 5003 ko, rounded down.
    QCOMPARE(statusText(*f.box), QStringLiteral("Poids des fichiers : 5003 ko"));
    // The per-file weights are plain integer divisions by 1000 instead: 999 → 0, 499 → 0, 2500 →
    // 2, 4999999 → 4999, which add up to 5001 while the status pane shows 5003 from the byte
    // total.
    QCOMPARE(f.box->attachments().weights().TabPoids(), (std::vector<std::int32_t>{0, 0, 2, 4999}));
}

void SendBoxAttachmentsTest::uncheckingUpdatesTheWeightAtOnce()
{
    SendBoxFixture f;
    const QString dir = f.folders.path();
    setTabAttach(f.state, {writeBytes(dir, "a.jpg", 3000), writeBytes(dir, "notes.pdf", 5000)});
    f.open();
    QCOMPARE(statusText(*f.box), QStringLiteral("Poids des fichiers : 8 ko"));
    // A picture's line unchecked by a click...
    f.box->lstAttachments->item(0)->setCheckState(Qt::Unchecked);
    f.box->clickEntry(0);
    // 3000 + 5000 bytes gave 8 ko; with the picture unchecked, only the pdf's 5000 bytes count, so
    // an unchecked line weighs nothing.
    QCOMPARE(statusText(*f.box), QStringLiteral("Poids des fichiers : 5 ko"));
    // ...and any other line, here from the keyboard, refresh it too.
    f.box->lstAttachments->item(1)->setCheckState(Qt::Unchecked);
    QCOMPARE(statusText(*f.box), QStringLiteral("Poids des fichiers : 0 ko"));
    // The check mark reaches the model too: entry 1 of attachments().list() is no longer checked.
    QVERIFY(!f.box->attachments().list().entries()[1].checked);
}

void SendBoxAttachmentsTest::dropOfAFolderFirstTakesItsFiles()
{
    SendBoxFixture f;
    f.open();
    const QString folder = f.folders.path() + "/Photos";
    // The folder gets a subfolder, a file whose name starts with a dot, and a loose file beside it
    // that is dropped after the folder; none of the three may appear in the result.
    QDir().mkpath(folder + "/sous-dossier");
    writeBytes(folder, "b.jpg", 2000);
    writeBytes(folder, "A.jpg", 1000);
    writeBytes(folder, ".cachée.jpg", 1000);
    writeBytes(folder + "/sous-dossier", "c.jpg", 1000);
    const QString loose = writeBytes(f.folders.path(), "seul.jpg", 3000);
    drop(*f.box, {folder, loose});
    // With the folder first, only its visible top-level files are taken, sorted without regard to
    // case ("A" before "b"), and the loose file is left out; 1000 + 2000 bytes give 3 ko.
    QCOMPARE(lines(*f.box->lstAttachments), QStringList({"A.jpg   (1 ko)", "b.jpg   (2 ko)"}));
    QCOMPARE(f.box->lstAttachments->pathAt(1), folder + "/b.jpg");
    QCOMPARE(statusText(*f.box), QStringLiteral("Poids des fichiers : 3 ko"));
}

void SendBoxAttachmentsTest::dropOfFilesFirstTakesEveryItem()
{
    SendBoxFixture f;
    f.open();
    const QString folder = f.folders.path() + "/Photos";
    QDir().mkpath(folder);
    const QString first = writeBytes(f.folders.path(), "z.jpg", 1000);
    drop(*f.box, {first, folder});
    // With a file first, each dropped item becomes a line as it is, so the folder shows under its
    // own name with 0 ko.
    QCOMPARE(lines(*f.box->lstAttachments), QStringList({"z.jpg   (1 ko)", "Photos   (0 ko)"}));
    // A drop without files adds nothing.
    drop(*f.box, {});
    QCOMPARE(f.box->lstAttachments->count(), 2);
}

// 2,000 files are listed and weighed on a worker: the window's event loop
// keeps turning meanwhile, and every file arrives once, in name order.
void SendBoxAttachmentsTest::largeFolderDropKeepsTheWindowAnswering()
{
    SendBoxFixture f;
    f.open();
    const QString folder = f.folders.path() + "/Beaucoup";
    QDir().mkpath(folder);
    // Names are zero-padded to four digits so name order matches the loop order and p1999 comes
    // last.
    for (int i = 0; i < 2000; ++i) {
        writeBytes(folder, QStringLiteral("p%1.jpg").arg(i, 4, 10, QLatin1Char('0')), 10);
    }
    QSignalSpy filled(f.box.get(), &frmMail::dropFilled);
    int ticks = 0;
    QTimer ticker;
    // A zero-interval timer fires whenever the event loop is free; a count above zero shows the
    // loop ran during the fill.
    connect(&ticker, &QTimer::timeout, [&ticks] { ++ticks; });
    ticker.start(0);
    f.box->dropOnList({folder.toStdString()});
    // isFilling() is already true when dropOnList returns, so reading the folder goes on after the
    // call.
    QVERIFY(f.box->isFilling());
    // Clicks while the list fills are ignored.
    f.box->clickEntry(0);
    QVERIFY(filled.wait(20000));
    QVERIFY2(ticks > 0, "the event loop ran while the folder was read");
    QCOMPARE(f.box->lstAttachments->count(), 2000);
    // 10 bytes round to 0 ko per line, while 2000 × 10 = 20000 bytes give 20 ko in the status
    // pane.
    QCOMPARE(f.box->lstAttachments->item(1999)->text(), QStringLiteral("p1999.jpg   (0 ko)"));
    QCOMPARE(statusText(*f.box), QStringLiteral("Poids des fichiers : 20 ko"));
}

void SendBoxAttachmentsTest::vanishedFileWeighsNothing()
{
    SendBoxFixture f;
    f.open();
    const QString path = writeBytes(f.folders.path(), "bientot_parti.jpg", 5000);
    drop(*f.box, {path});
    // The file is deleted after it was listed; the click weighs it again from disk and finds
    // nothing.
    QFile::remove(path);
    f.box->clickEntry(0);
    QCOMPARE(statusText(*f.box), QStringLiteral("Poids des fichiers : 0 ko"));
    // The spy is made after the click, so pictureShown must arrive after clickEntry returns; false
    // plus a non-empty text means the preview reports the failure in words instead of a picture.
    QSignalSpy shown(f.box->imgEngine1, &AttachmentPreview::pictureShown);
    QVERIFY(shown.wait(10000));
    QCOMPARE(shown.last().at(0).toBool(), false);
    QVERIFY(!f.box->imgEngine1->text().isEmpty());
}

void SendBoxAttachmentsTest::previewShowsPicturesAndHidesOthers()
{
    SendBoxFixture f;
    const QString dir = f.folders.path();
    QImage big(1600, 1200, QImage::Format_RGB32);
    big.fill(QColor(20, 160, 60));
    // A 1600×1200 picture, larger than the preview, filled with one green so its middle pixel can
    // be checked after scaling.
    QVERIFY(big.save(dir + "/grand.jpg", "JPEG"));
    setTabAttach(f.state, {dir + "/grand.jpg", writeBytes(dir, "doc.pdf", 100)});
    f.open();
    AttachmentPreview& preview = *f.box->imgEngine1;
    QVERIFY(!preview.isVisible());
    QSignalSpy shown(&preview, &AttachmentPreview::pictureShown);
    f.box->clickEntry(0);
    QVERIFY(shown.wait(10000));
    QVERIFY(shown.last().at(0).toBool());
    // QTRY_COMPARE waits until the preview settles at y 10 after the picture is shown.
    QTRY_COMPARE(preview.y(), 10);
    QVERIFY(preview.isVisible());
    QCOMPARE(preview.width(), f.box->cnrMail->width() - 8);
    const QImage shownPicture = preview.pixmap().toImage();
    // The shown pixmap fits the preview's width in device pixels, with one pixel of slack for
    // rounding.
    QVERIFY(shownPicture.width() <= preview.width() * preview.devicePixelRatioF() + 1);
    // JPEG is lossy, so the green channel only has to be within 12 of 160.
    QVERIFY(qAbs(shownPicture.pixelColor(shownPicture.width() / 2, shownPicture.height() / 2).green() - 160) < 12);
    // A PDF takes the preview away.
    f.box->clickEntry(1);
    QTRY_VERIFY(!preview.isVisible());
}

void SendBoxAttachmentsTest::previewOfBadFilesFailsAlone_data()
{
    // Each row writes one content into a file named .jpg: nothing, one byte, a JPEG header cut
    // short, and plain text.
    QTest::addColumn<QByteArray>("content");
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("one byte") << QByteArray(1, '\xff');
    QTest::newRow("truncated jpeg") << QByteArray("\xff\xd8\xff\xe0\x00\x10JFIF\x00", 11);
    QTest::newRow("text named jpg") << QByteArray("ceci n'est pas une photo");
}

void SendBoxAttachmentsTest::previewOfBadFilesFailsAlone()
{
    QFETCH(QByteArray, content);
    SendBoxFixture f;
    const QString path = f.folders.path() + "/abime.jpg";
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(content);
    file.close();
    setTabAttach(f.state, {path});
    f.open();
    QSignalSpy shown(f.box->imgEngine1, &AttachmentPreview::pictureShown);
    f.box->clickEntry(0);
    QVERIFY(shown.wait(10000));
    // Every row must end alike: pictureShown(false), a non-empty text in the preview, and the box
    // still shown.
    QCOMPARE(shown.last().at(0).toBool(), false);
    QVERIFY(!f.box->imgEngine1->text().isEmpty());
    QVERIFY(f.box->isVisible());
}

// Two clicks in a row: whatever the first one's decode does, the second
// picture is the one left on screen.
void SendBoxAttachmentsTest::laterClickWins()
{
    SendBoxFixture f;
    const QString dir = f.folders.path();
    // The first picture is a large PNG and the second a small JPEG, so the first decode has more
    // to do than the second.
    QImage red(3000, 2000, QImage::Format_RGB32);
    red.fill(Qt::red);
    QVERIFY(red.save(dir + "/rouge.png", "PNG"));
    QImage blue(300, 200, QImage::Format_RGB32);
    blue.fill(Qt::blue);
    QVERIFY(blue.save(dir + "/bleu.jpg", "JPEG"));
    setTabAttach(f.state, {dir + "/rouge.png", dir + "/bleu.jpg"});
    f.open();
    QSignalSpy shown(f.box->imgEngine1, &AttachmentPreview::pictureShown);
    f.box->clickEntry(0);
    f.box->clickEntry(1);
    QVERIFY(shown.wait(10000));
    QTest::qWait(300);  // a late answer for the first click would land now
    const QImage picture = f.box->imgEngine1->pixmap().toImage();
    const QColor middle = picture.pixelColor(picture.width() / 2, picture.height() / 2);
    // Only a blue middle passes; red would mean the first click's result replaced the second's.
    // The colour's name is printed on failure.
    QVERIFY2(middle.blue() > 200 && middle.red() < 60, qPrintable(middle.name()));
    // No preview load is left running once the second picture is up.
    QVERIFY(!f.box->imgEngine1->IsLoadingPreview());
}

void SendBoxAttachmentsTest::addFromDialogAndCancel()
{
    SendBoxFixture f;
    f.open();
    const QString path = writeBytes(f.folders.path(), "lettre.pdf", 1500);
    // An answer made only of spaces adds nothing to the list.
    f.box->chooseFile = [](FileQuestion) { return QStringLiteral("  "); };
    f.box->runCommand(kAjouterFichier);
    QCOMPARE(f.box->lstAttachments->count(), 0);
    // This answer gives the path only when asked for an attachment; any other question gets an
    // empty string.
    f.box->chooseFile = [&path](FileQuestion question) {
        return question == FileQuestion::AddAttachment ? path : QString();
    };
    f.box->runCommand(kAjouterFichier);
    // 1500 bytes show as 2 ko on the line (a tie rounded to even) but as 1 ko in the status pane,
    // which rounds the total down.
    QCOMPARE(lines(*f.box->lstAttachments), QStringList({"lettre.pdf   (2 ko)"}));
    QCOMPARE(statusText(*f.box), QStringLiteral("Poids des fichiers : 1 ko"));
    // Adding from the dialog is finished when runCommand returns, with no fill left running.
    QVERIFY(!f.box->isFilling());
}

// QTEST_MAIN builds a main() that runs each private slot; the .moc include is needed because the
// Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(SendBoxAttachmentsTest)
#include "send_box_attachments_test.moc"
