// One program per user: the second start hands its paths to the first.
#include <QLockFile>
#include <QtTest>

#include "gui/app/single_instance.h"

using namespace ambrelo::gui;

// Each test builds its instances on its own QTemporaryDir, so they can only meet one another
// through that folder.
class SingleInstanceTest : public QObject {
    Q_OBJECT
private slots:
    void secondStartForwardsItsPaths();
    void lockOfADeadProcessIsTakenOver();
    void nobodyListeningIsReported();
};

void SingleInstanceTest::secondStartForwardsItsPaths()
{
    QTemporaryDir folder;
    SingleInstance first(folder.path());
    // On a shared folder only the first claim succeeds; the second instance is expected to fail
    // and forward instead.
    QVERIFY(first.claim());
    QSignalSpy received(&first, &SingleInstance::pathsReceived);

    SingleInstance second(folder.path());
    QVERIFY(!second.claim());
    // A newline and accented letters in the name check that the path crosses from one instance to
    // the other unchanged.
    const QString odd = QStringLiteral("/photos/été\nligne 2.jpg");  // any byte but NUL may be in a name
    QVERIFY(second.forward({QStringLiteral("relatif.jpg"), odd}));
    // wait runs the event loop for up to 2000 ms, which the receiving side needs in order to
    // deliver pathsReceived.
    QVERIFY(received.wait(2000));
    const QStringList paths = received.first().first().toStringList();
    // The relative name comes back made absolute against the current directory, while the absolute
    // one comes back as sent.
    QCOMPARE(paths, (QStringList{QDir::current().absoluteFilePath(QStringLiteral("relatif.jpg")), odd}));
}

void SingleInstanceTest::lockOfADeadProcessIsTakenOver()
{
    QTemporaryDir folder;
    {
        // Claiming inside a block and leaving it destroys this instance before the stale lock is
        // written over its file.
        SingleInstance crashed(folder.path());
        QVERIFY(crashed.claim());
    }
    // Leave a lock file naming a process that no longer runs.
    qputenv("USER", "testeur");
    const QString lockPath = folder.filePath(QStringLiteral("ambrelo-testeur.lock"));
    QFile stale(lockPath);
    QVERIFY(stale.open(QIODevice::WriteOnly));
    // The three lines follow QLockFile's layout of process id, application name and host name,
    // with the host set to this machine.
    stale.write("999999\nambrelo\n" + QSysInfo::machineHostName().toUtf8() + "\n");
    stale.close();

    SingleInstance next(folder.path());
    QVERIFY(next.claim());
}

void SingleInstanceTest::nobodyListeningIsReported()
{
    QTemporaryDir folder;
    SingleInstance lonely(folder.path());
    // forward reports failure when no instance holds the folder.
    QVERIFY(!lonely.forward({QStringLiteral("a.jpg")}));
}

QTEST_MAIN(SingleInstanceTest)
#include "single_instance_test.moc"
