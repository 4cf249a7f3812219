#pragma once

#include <QImage>
#include <QObject>
#include <QString>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

namespace ambrelo::gui {

// Decodes the pictures the preview asks for on one worker thread of its
// own. Only the latest request is worth decoding: a request made while
// another waits replaces it, and the answer carries the request's number
// so that the window can drop a late one. `ready` is emitted on the
// user-interface thread. Created and destroyed on the user-interface thread;
// the destructor waits for the picture being decoded, if any.
class PreviewLoader : public QObject {
    Q_OBJECT
public:
    explicit PreviewLoader(QObject* parent = nullptr);
    ~PreviewLoader() override;

    void request(std::uint64_t number, const std::string& path, QSize box);

signals:
    // `failure` is a French sentence when the picture could not be read.
    void ready(std::uint64_t number, const QImage& picture, const QString& failure);

private:
    struct Request {
        std::uint64_t number = 0;
        std::string path;
        QSize box;
    };
    void run();

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::optional<Request> m_pending;
    bool m_stopping = false;
    std::thread m_worker;
};

}  // namespace ambrelo::gui
