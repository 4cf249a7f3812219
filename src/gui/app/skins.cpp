/*
 * Reads the program's embedded pictures. Skins are loaded into cBitmap32 objects whose own QImage
 * device context holds the selected picture. The pointer and the icon are decoded straight from
 * PNG data.
 */
#include "gui/app/skins.h"

#include <QPixmap>

#include "core/imaging/resource_table.h"
#include "gui/app/qimage_device_context.h"

namespace ambrelo::gui {
namespace {

// Numbers and types of the pictures that are not skins.
constexpr int kPointerResource = 1;
constexpr const char* kPointerType = "CURSOR";
constexpr int kIconResource = 1;
constexpr const char* kIconType = "ICON";
// The pointer's tip in its 32 x 32 picture.
constexpr int kPointerHotX = 2;
constexpr int kPointerHotY = 2;

QImage resourceImage(int number, const char* type)
{
    const auto bytes = imaging::FindResource(number, type);
    if (!bytes) {
        return {};
    }
    // A missing resource or data that is not a readable PNG gives a null image.
    return QImage::fromData(reinterpret_cast<const uchar*>(bytes->data()), static_cast<int>(bytes->size()), "PNG");
}

}  // namespace

std::unique_ptr<imaging::cBitmap32> loadSkinBitmap(int id)
{
    static const auto factory = std::make_shared<QImageDeviceContextFactory>();
    auto bitmap = std::make_unique<imaging::cBitmap32>(factory);
    bitmap->KeepOwnDC(true);
    if (bitmap->LoadFromResource(id, "CUSTOM")) {
        bitmap->SelectIntoDC(true);
    }
    return bitmap;
}

const QImage& skinImage(const imaging::cBitmap32& bitmap)
{
    static const QImage none;
    // Any other context gives the static null image, whose reference stays valid after the call.
    const auto* dc = dynamic_cast<const QImageDeviceContext*>(bitmap.OwnDC());
    return dc ? dc->image() : none;
}

// The bitmap is a temporary that lives until the end of this statement, so the image is copied
// into the return value before it goes.
QImage loadSkin(int id) { return skinImage(*loadSkinBitmap(id)); }

QCursor widgetPointer()
{
    const QImage picture = resourceImage(kPointerResource, kPointerType);
    if (picture.isNull()) {
        // Without a pointer picture, the system's pointing hand is used.
        return QCursor(Qt::PointingHandCursor);
    }
    return QCursor(QPixmap::fromImage(picture), kPointerHotX, kPointerHotY);
}

QIcon programIcon() { return QIcon(QPixmap::fromImage(resourceImage(kIconResource, kIconType))); }

}  // namespace ambrelo::gui
