#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <memory>

class QLocalServer;
class QLockFile;

namespace ambrelo::gui {

// One running program per user. The first start holds a lock file and
// listens on a local socket that only its user may open; a later start finds
// the lock taken, hands its paths to the first one through the socket and
// ends without showing anything.
class SingleInstance : public QObject {
    Q_OBJECT
public:
    // `folder`: where the lock and the socket live (the user's runtime
    // folder when empty).
    explicit SingleInstance(QString folder = {}, QObject* parent = nullptr);
    ~SingleInstance() override;

    // True when this process is the first: it now holds the lock and listens.
    bool claim();

    // From a later start: gives `paths` (made absolute) to the first one.
    // False when it could not be reached.
    bool forward(const QStringList& paths) const;

signals:
    // The paths a later start handed over.
    void pathsReceived(const QStringList& paths);

private:
    void acceptConnection();

    QString m_lockPath;
    QString m_socketPath;
    std::unique_ptr<QLockFile> m_lock;
    QLocalServer* m_server = nullptr;
};

}  // namespace ambrelo::gui
