// What the batch says about each file reaches the widget's side as signals.
#include <QtTest>

#include <QImage>
#include <QTemporaryDir>

#include "gui/convert/batch_bridge.h"

using namespace ambrelo::gui;

class BatchBridgeTest : public QObject {
    Q_OBJECT
private slots:
    void photoCutShortIsReportedWithItsWarning();
};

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
    QCOMPARE(ended.at(0).at(0).toInt(), 2);  // both copied
    QCOMPARE(warned.count(), 1);
    QCOMPARE(warned.at(0).at(0).toString(), cut.fileName());
    QVERIFY(warned.at(0).at(1).toString().startsWith(QStringLiteral("photo incomplète")));
}

QTEST_MAIN(BatchBridgeTest)
#include "batch_bridge_test.moc"
