// What the batch says about each file reaches the widget's side as signals.
#include <QtTest>

#include <QBuffer>
#include <QImage>
#include <QTemporaryDir>

#include "gui/convert/batch_bridge.h"

using namespace ambrelo::gui;

class BatchBridgeTest : public QObject {
    Q_OBJECT
private slots:
    // The cut file goes in first and the whole one second, so a warning carries the cut file's
    // path rather than its position in the batch.
    void photoCutShortIsReportedWithItsWarning();
    void failuresAndWarningsMakeOneNotice();
    void wholeBatchMakesNoNotice();
};

namespace {

// Creates or truncates path and writes exactly these bytes; an empty array gives an empty file,
// which is what the "fichier vide" case needs.
void writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// Encodes a 300x200 one-colour picture as JPEG in memory, so a test can write it whole or keep
// only part of its bytes.
QByteArray jpegBytes()
{
    QImage picture(300, 200, QImage::Format_RGB32);
    picture.fill(QColor(40, 120, 200));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "JPEG");
    return bytes;
}

// Runs the files of `dir` named in `names` through an inline batch.
QList<QVariantList> noticesOf(const QTemporaryDir& dir, const QStringList& names)
{
    ambrelo::app::AppState state;
    state.RunInline = true;
    state.IsNotMyMail = true;
    for (const QString& name : names) state.TabDropped.push_back(dir.filePath(name).toStdString());
    // The web folder must exist before WebDir points at it; the path is given with a trailing
    // slash, as in the test above.
    QDir(dir.path()).mkdir(QStringLiteral("web"));
    state.WebDir = dir.filePath(QStringLiteral("web/")).toStdString();
    BatchBridge bridge(state);
    // The spy is connected before start because an inline run emits every signal before start
    // returns.
    QSignalSpy noticed(&bridge, &BatchBridge::batchNoticed);
    bridge.start(false);
    // One entry per emission, each holding that emission's arguments; the BatchNotice is argument
    // 0.
    return QList<QVariantList>(noticed.begin(), noticed.end());
}

}  // namespace

void BatchBridgeTest::photoCutShortIsReportedWithItsWarning()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QImage picture(300, 200, QImage::Format_RGB32);
    picture.fill(QColor(40, 120, 200));
    const QString whole = dir.filePath(QStringLiteral("whole.jpg"));
    QVERIFY(picture.save(whole, "JPEG"));
    QFile source(whole);
    QVERIFY(source.open(QIODevice::ReadOnly));
    const QByteArray bytes = source.readAll();
    QFile cut(dir.filePath(QStringLiteral("cut.jpg")));
    QVERIFY(cut.open(QIODevice::WriteOnly));
    // Keeping the first half of the bytes leaves a file that is still copied but earns the "photo
    // incomplète" warning, as the checks below expect.
    cut.write(bytes.left(bytes.size() / 2));
    cut.close();
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("web")));

    ambrelo::app::AppState state;
    state.RunInline = true;
    state.IsNotMyMail = true;
    state.TabDropped.push_back(cut.fileName().toStdString());
    state.TabDropped.push_back(whole.toStdString());
    state.WebDir = dir.filePath(QStringLiteral("web/")).toStdString();
    BatchBridge bridge(state);
    QSignalSpy warned(&bridge, &BatchBridge::fileWarned);
    QSignalSpy ended(&bridge, &BatchBridge::batchEnded);
    QVERIFY(bridge.start(false));
    QCOMPARE(ended.count(), 1);
    // Argument 0 of batchEnded is the number of copies made, here 2 of 2 even though one source
    // was cut short.
    QCOMPARE(ended.at(0).at(0).toInt(), 2);  // both copied
    QCOMPARE(warned.count(), 1);
    QCOMPARE(warned.at(0).at(0).toString(), cut.fileName());
    QVERIFY(warned.at(0).at(1).toString().startsWith(QStringLiteral("photo incomplète")));
}

// The widget says at the end of a batch which photos failed and which copies
// lack something, each with its reason, in one box: names are shown as
// plain text with their control characters made harmless.
void BatchBridgeTest::failuresAndWarningsMakeOneNotice()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QByteArray whole = jpegBytes();
    writeBytes(dir.filePath(QStringLiteral("vide.jpg")), {});
    // The name mixes markup with an escape byte; the notice must keep the markup as literal text
    // and replace the escape byte with U+FFFD.
    writeBytes(dir.filePath(QStringLiteral("<b>coupée\x1b[2J.jpg")), whole.left(whole.size() / 2));
    writeBytes(dir.filePath(QStringLiteral("entière.jpg")), whole);
    writeBytes(dir.filePath(QStringLiteral("notes.txt")), "pas une photo");
    const auto notices = noticesOf(dir, {QStringLiteral("vide.jpg"), QStringLiteral("<b>coupée\x1b[2J.jpg"),
                                         QStringLiteral("entière.jpg"), QStringLiteral("notes.txt")});
    QCOMPARE(notices.size(), 1);
    const auto notice = notices.at(0).at(0).value<BatchNotice>();
    // vide.jpg is the one failure and the cut file the one warning; entière.jpg converts cleanly
    // and adds nothing to the counts.
    QCOMPARE(notice.text, QStringLiteral("1 photo n'a pas pu être convertie.\n"
                                         "1 copie web a été créée avec un avertissement."));
    // files holds one "name : reason" line per troubled photo, here the failure before the
    // warning, and shows bare names, while details carries full paths.
    const QStringList lines = notice.files.split(QLatin1Char('\n'));
    QCOMPARE(lines.size(), 2);
    QCOMPARE(lines.at(0), QStringLiteral("vide.jpg : fichier vide"));
    QVERIFY2(lines.at(1).startsWith(QStringLiteral("<b>coupée\uFFFD[2J.jpg : photo incomplète")),
             qPrintable(lines.at(1)));
    QVERIFY(notice.details.contains(dir.filePath(QStringLiteral("vide.jpg"))));
    // notes.txt is not a photo, so it appears nowhere in the notice.
    QVERIFY(!notice.details.contains(QStringLiteral("notes.txt")));  // other formats pass silently
}

void BatchBridgeTest::wholeBatchMakesNoNotice()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    writeBytes(dir.filePath(QStringLiteral("a.jpg")), jpegBytes());
    // A batch with nothing to report emits no batchNoticed at all, not an empty notice.
    QVERIFY(noticesOf(dir, {QStringLiteral("a.jpg")}).isEmpty());
}

QTEST_MAIN(BatchBridgeTest)
#include "batch_bridge_test.moc"
