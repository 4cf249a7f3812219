/*
 * A label laid over its container that shows decoded pictures and slides in and out on two frame
 * timers. Timer2 moves it down to its resting top of 10. Timer3 moves it up until it is above the
 * container, then hides it. Each load gets a new request number, and only the loader's answer
 * carrying the newest number is displayed. The slide-up waits while m_loading is set.
 */
#include "gui/mail/attachment_preview.h"

#include "gui/mail/preview_loader.h"

namespace ambrelo::gui {
namespace {

constexpr int kSlideStepPx = 20;
constexpr int kSlideTickMs = 16;  // one step a frame

}  // namespace

AttachmentPreview::AttachmentPreview(QWidget& container) : QLabel(&container), m_container(container)
{
    setObjectName(QStringLiteral("imgEngine1"));
    setAccessibleName(QStringLiteral("Aperçu"));
    setAlignment(Qt::AlignCenter);
    setAutoFillBackground(true);
    setWordWrap(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, QColor(24, 24, 26));
    palette.setColor(QPalette::WindowText, QColor(230, 230, 230));
    setPalette(palette);
    hide();
    Timer2.setInterval(kSlideTickMs);
    Timer3.setInterval(kSlideTickMs);
    connect(&Timer2, &QTimer::timeout, this, &AttachmentPreview::Timer2_Timer);
    connect(&Timer3, &QTimer::timeout, this, &AttachmentPreview::Timer3_Timer);
    auto* loader = new PreviewLoader(this);
    connect(loader, &PreviewLoader::ready, this, &AttachmentPreview::display);
    m_loader = loader;
}

AttachmentPreview::~AttachmentPreview() = default;

void AttachmentPreview::showFile(const std::string& path)
{
    load(path);
    // A hidden preview, or one that is sliding away, restarts from just above the container; a
    // preview that is shown or sliding down only changes its picture.
    if (!isVisible() || Timer3.isActive()) {
        Timer3.stop();
        const QSize area = m_container.size();
        setGeometry(4, -area.height(), area.width() - 8, area.height() - 20);
        show();
        raise();
        Timer2.start();
    }
}

void AttachmentPreview::load(const std::string& path)
{
    m_loading = true;
    const QSize area = m_container.size();
    const qreal ratio = devicePixelRatioF();
    // The decode size is the label's area in device pixels, at least 1 each way: a 400×300
    // container at ratio 2 asks for 784×560.
    const QSize box(qMax(1, int((area.width() - 8) * ratio)), qMax(1, int((area.height() - 20) * ratio)));
    m_loader->request(++m_request, path, box);
}

void AttachmentPreview::display(std::uint64_t request, const QImage& picture, const QString& failure)
{
    if (request != m_request) {
        return;  // a later click is on its way
    }
    m_loading = false;
    if (picture.isNull()) {
        setPixmap(QPixmap());
        setText(failure.isEmpty() ? QStringLiteral("Aperçu indisponible.") : failure);
    } else {
        QPixmap pixmap = QPixmap::fromImage(picture);
        pixmap.setDevicePixelRatio(devicePixelRatioF());
        setPixmap(pixmap);
    }
    emit pictureShown(!picture.isNull());
}

void AttachmentPreview::slideUp()
{
    if (isVisible()) {
        Timer2.stop();
        Timer3.start();
    }
}

void AttachmentPreview::fitContainer(QSize size)
{
    // During a slide the current top is kept while it is above 10, so a resize does not make the
    // animation jump; otherwise the preview takes the resting top of 10.
    setGeometry(4, y() < 10 && (Timer2.isActive() || Timer3.isActive()) ? y() : 10, size.width() - 8,
                size.height() - 20);
}

void AttachmentPreview::Timer2_Timer()
{
    int top = y() + kSlideStepPx;
    // The preview moves down 20 pixels a tick; the step that would pass 8 lands exactly on 10 and
    // stops the timer.
    if (top > 8) {
        top = 10;
        Timer2.stop();
    }
    move(4, top);
}

void AttachmentPreview::Timer3_Timer()
{
    if (m_loading) {
        return;
    }
    const int top = y() - kSlideStepPx;
    move(4, top);
    if (top < -m_container.height() - 20) {
        hide();
        Timer3.stop();
    }
}

}  // namespace ambrelo::gui
