/*
 * Decodes preview thumbnails on one worker thread and posts each result as ready, queued to this
 * object's thread. request replaces any request not yet taken, so only the latest waits; the
 * worker takes it under the mutex and decodes outside it. The image engine is set up on the first
 * decode and finished when the thread ends, only if it was set up. The destructor sets stopping,
 * drops the pending request and joins the worker.
 */
#include "gui/mail/preview_loader.h"

#include <QMetaObject>

#include "core/convert/image_engine.h"
#include "core/convert/thumbnail.h"

namespace ambrelo::gui {
namespace {

struct Decoded {
    QImage picture;
    QString failure;
};

Decoded decode(const std::string& path, QSize box)
{
    auto thumbnail = convert::GetThumbnail(path, box.width(), box.height());
    if (!thumbnail) {
        return {QImage(), QString::fromStdString(thumbnail.error().message)};
    }
    const convert::Thumbnail& t = *thumbnail;
    // Four bands are read as RGBA; any other count is read as packed RGB.
    const QImage::Format format = t.bands == 4 ? QImage::Format_RGBA8888 : QImage::Format_RGB888;
    // The view only borrows the thumbnail's buffer, which goes when decode returns.
    QImage view(t.data.data(), t.width, t.height, qsizetype(t.stride), format);
    return {view.copy(), QString()};  // the copy owns its pixels
}

}  // namespace

PreviewLoader::PreviewLoader(QObject* parent) : QObject(parent), m_worker([this] { run(); }) {}

PreviewLoader::~PreviewLoader()
{
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
        m_pending.reset();
    }
    m_wake.notify_all();
    m_worker.join();
}

void PreviewLoader::request(std::uint64_t number, const std::string& path, QSize box)
{
    {
        std::lock_guard lock(m_mutex);
        m_pending = Request{number, path, box};
    }
    m_wake.notify_all();
}

void PreviewLoader::run()
{
    bool decoded = false;
    for (;;) {
        Request next;
        {
            std::unique_lock lock(m_mutex);
            // The predicate guards against spurious wake-ups.
            m_wake.wait(lock, [this] { return m_stopping || m_pending.has_value(); });
            // Stopping wins even when a request is pending.
            if (m_stopping) {
                break;
            }
            next = std::move(*m_pending);
            m_pending.reset();
        }
        if (!decoded) {
            convert::ImageEngine::Init();
            decoded = true;
        }
        Decoded picture = decode(next.path, next.box);
        // Posted while this object lives: the destructor joins this thread
        // before the object goes, and Qt drops events of a deleted object.
        QMetaObject::invokeMethod(
            this, [this, number = next.number, picture = std::move(picture)] {
                emit ready(number, picture.picture, picture.failure);
            },
            Qt::QueuedConnection);
    }
    if (decoded) {
        convert::ImageEngine::ThreadFinished();
    }
}

}  // namespace ambrelo::gui
