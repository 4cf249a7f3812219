/*
 * Keeps one running copy per user. The lock file decides which process is first, and that process
 * listens on a local socket beside it. A later process calls forward, which writes its absolute
 * paths as one QDataStream-encoded QStringList and disconnects. The first process buffers each
 * connection until it closes, then decodes the list and emits pathsReceived. The lock is held
 * until the object is destroyed.
 */
#include "gui/app/single_instance.h"

#include <QDataStream>
#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QStandardPaths>
#include <QThread>

namespace ambrelo::gui {
namespace {

// A forwarded message is a list of paths; anything larger is not ours.
constexpr qint64 kMaxMessageBytes = 4 * 1024 * 1024;
// Up to ten tries of two seconds each, with a 100 ms pause after each failed try.
constexpr int kConnectTimeoutMs = 2000;
constexpr int kConnectAttempts = 10;

QString userRuntimeFolder()
{
    QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (folder.isEmpty()) {
        folder = QDir::tempPath();
    }
    return folder;
}

QString userTag()
{
    // USER is read first and USERNAME is the fallback; either name keeps two users of one machine
    // from sharing a lock or socket.
    QString user = qEnvironmentVariable("USER");
    if (user.isEmpty()) {
        user = qEnvironmentVariable("USERNAME");
    }
    return user.isEmpty() ? QStringLiteral("ambrelo") : QStringLiteral("ambrelo-") + user;
}

}  // namespace

SingleInstance::SingleInstance(QString folder, QObject* parent) : QObject(parent)
{
    const QDir dir(folder.isEmpty() ? userRuntimeFolder() : folder);
    m_lockPath = dir.filePath(userTag() + QStringLiteral(".lock"));
    m_socketPath = dir.filePath(userTag() + QStringLiteral(".socket"));
}

SingleInstance::~SingleInstance() = default;

bool SingleInstance::claim()
{
    m_lock = std::make_unique<QLockFile>(m_lockPath);
    m_lock->setStaleLockTime(0);  // a lock is stale only when its process is gone
    // tryLock(0) returns at once; a lost race keeps no lock object.
    if (!m_lock->tryLock(0)) {
        m_lock.reset();
        return false;
    }
    // We hold the lock: a socket left by a process that died is ours to replace.
    QLocalServer::removeServer(m_socketPath);
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    connect(m_server, &QLocalServer::newConnection, this, &SingleInstance::acceptConnection);
    m_server->listen(m_socketPath);
    return true;
}

void SingleInstance::acceptConnection()
{
    while (QLocalSocket* socket = m_server->nextPendingConnection()) {
        socket->setParent(this);
        // Each connection gets its own buffer, shared by both handlers, because a message may
        // arrive in several readyRead chunks.
        auto buffer = std::make_shared<QByteArray>();
        connect(socket, &QLocalSocket::readyRead, socket, [socket, buffer] {
            buffer->append(socket->readAll());
            // A sender that goes past the limit is cut off rather than buffered further.
            if (buffer->size() > kMaxMessageBytes) {
                socket->abort();
            }
        });
        connect(socket, &QLocalSocket::disconnected, this, [this, socket, buffer] {
            buffer->append(socket->readAll());
            socket->deleteLater();
            QDataStream in(*buffer);
            QStringList paths;
            in >> paths;
            // A truncated or foreign message leaves the stream in an error status, and then
            // nothing is emitted.
            if (in.status() == QDataStream::Ok) {
                emit pathsReceived(paths);
            }
        });
    }
}

bool SingleInstance::forward(const QStringList& paths) const
{
    QStringList absolute;
    for (const QString& path : paths) {
        // Made absolute here because the first process may run in a different working folder.
        absolute << QFileInfo(path).absoluteFilePath();
    }
    QByteArray message;
    QDataStream out(&message, QIODevice::WriteOnly);
    out << absolute;

    // The first start may still be on its way to listening.
    for (int attempt = 0; attempt < kConnectAttempts; ++attempt) {
        QLocalSocket socket;
        socket.connectToServer(m_socketPath);
        if (socket.waitForConnected(kConnectTimeoutMs)) {
            socket.write(message);
            // Succeeds when all bytes were flushed within the timeout or none are left pending.
            const bool written = socket.waitForBytesWritten(kConnectTimeoutMs) || socket.bytesToWrite() == 0;
            socket.disconnectFromServer();
            if (socket.state() != QLocalSocket::UnconnectedState) {
                socket.waitForDisconnected(kConnectTimeoutMs);
            }
            return written;
        }
        QThread::msleep(100);
    }
    return false;
}

}  // namespace ambrelo::gui
