#pragma once

#include <QImage>
#include <memory>

#include "core/imaging/device_context.h"

namespace ambrelo::gui {

// A device context for the screen: selecting a bitmap builds, once, a QImage
// of its pixels (top row first, premultiplied ARGB32) that painting then
// uses as it is. Selecting nothing drops it.
class QImageDeviceContext : public imaging::DeviceContext {
public:
    const imaging::DibSection* SelectObject(const imaging::DibSection* bitmap) override;
    const imaging::DibSection* CurrentBitmap() const override { return m_current; }

    const QImage& image() const { return m_image; }

private:
    const imaging::DibSection* m_current = nullptr;
    QImage m_image;
};

class QImageDeviceContextFactory : public imaging::DeviceContextFactory {
public:
    std::unique_ptr<imaging::DeviceContext> CreateCompatibleDC() override;
};

}  // namespace ambrelo::gui
