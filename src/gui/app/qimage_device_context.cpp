#include "gui/app/qimage_device_context.h"

namespace ambrelo::gui {

const imaging::DibSection* QImageDeviceContext::SelectObject(const imaging::DibSection* bitmap)
{
    const imaging::DibSection* previous = m_current;
    m_current = bitmap;
    if (!bitmap || !bitmap->bits || bitmap->width <= 0 || bitmap->height <= 0) {
        m_image = QImage();
        return previous;
    }
    // BGRA in memory is ARGB32 on a little-endian machine; the rows are
    // stored bottom first, so the wrapped picture is flipped into a copy.
    const QImage wrapped(bitmap->bits, bitmap->width, bitmap->height, bitmap->width * 4,
                         QImage::Format_ARGB32_Premultiplied);
    m_image = wrapped.mirrored(false, true);
    return previous;
}

std::unique_ptr<imaging::DeviceContext> QImageDeviceContextFactory::CreateCompatibleDC()
{
    return std::make_unique<QImageDeviceContext>();
}

}  // namespace ambrelo::gui
