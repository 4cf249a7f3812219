/*
 * Keeps each loaded picture under a generated name and gives the document a decoded image for it
 * while a running pixel budget allows. displaySize turns the RTF goal size and scale into pixels,
 * or uses a PNG or JPEG's own size, and displayImage decodes to that size or draws a grey box.
 * clear forgets the pictures and resets the budget but not the serial, so names stay unique.
 */
#include "gui/mail/picture_store.h"

#include <QBuffer>
#include <QByteArray>
#include <QImageReader>
#include <QPainter>
#include <QTextDocument>
#include <QUrl>
#include <algorithm>

namespace ambrelo::gui {
namespace {

// 1440 twips per inch over 96 pixels per inch.
constexpr int kTwipsPerPixel = 15;
constexpr int kMaxSide = 2000;            // a picture never outgrows a screen
constexpr qint64 kMaxDecodedPixels = 16'000'000;   // one picture's source
constexpr qint64 kPixelBudget = 16'000'000;        // all pictures shown, 64 MB

int scaled(int goalTwips, int scalePercent)
{
    // Scale is clamped to 1..1000 percent and the result to 1..2000 pixels: goal 3000 twips at 50
    // gives 1500 twips, 100 pixels.
    const qint64 twips = qint64(goalTwips) * std::clamp(scalePercent, 1, 1000) / 100;
    return int(std::clamp<qint64>(twips / kTwipsPerPixel, 1, kMaxSide));
}

}  // namespace

QString PictureStore::add(const html::Picture& picture, QTextDocument& document)
{
    const QString name = QStringLiteral("ambrelo-picture:%1").arg(++m_serial);
    m_pictures[name] = picture;
    const QSize size = displaySize(picture);
    const qint64 pixels = qint64(size.width()) * size.height();
    // Over the budget, the picture is still kept and named, only without an image resource.
    if (m_pixelsShown + pixels <= kPixelBudget) {
        m_pixelsShown += pixels;
        document.addResource(QTextDocument::ImageResource, QUrl(name), displayImage(picture, size));
    }
    return name;
}

void PictureStore::clear()
{
    m_pictures.clear();
    m_pixelsShown = 0;
}

const html::Picture* PictureStore::find(const QString& name) const
{
    const auto it = m_pictures.find(name);
    return it == m_pictures.end() ? nullptr : &it->second;
}

QSize PictureStore::displaySize(const html::Picture& picture)
{
    if (picture.goalWidth > 0 && picture.goalHeight > 0) {
        return {scaled(picture.goalWidth, picture.scaleX), scaled(picture.goalHeight, picture.scaleY)};
    }
    if ((picture.kind == "pngblip" || picture.kind == "jpegblip") && picture.width > 0 && picture.height > 0) {
        return {std::clamp(picture.width, 1, kMaxSide), std::clamp(picture.height, 1, kMaxSide)};
    }
    return {32, 32};
}

// PNG and JPEG pictures are decoded straight to their display size; any
// other kind, or one that does not decode, shows as a framed box of the
// same size, as the mail will not carry it anyway.
QImage PictureStore::displayImage(const html::Picture& picture, QSize size)
{
    if (picture.kind == "pngblip" || picture.kind == "jpegblip") {
        // fromRawData does not copy, so picture.data must live until the reader is done, which it
        // does within this call.
        QByteArray bytes = QByteArray::fromRawData(picture.data.data(), qsizetype(picture.data.size()));
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::ReadOnly);
        QImageReader reader(&buffer);
        const QSize full = reader.size();
        // An unknown source size, or more than 16 million source pixels, skips decoding.
        if (full.isValid() && qint64(full.width()) * full.height() <= kMaxDecodedPixels) {
            reader.setScaledSize(size);
            QImage image = reader.read();
            if (!image.isNull()) {
                return image;
            }
        }
    }
    QImage box(size, QImage::Format_RGB32);
    box.fill(QColor(235, 235, 235));
    QPainter painter(&box);
    painter.setPen(QColor(150, 150, 150));
    painter.drawRect(box.rect().adjusted(0, 0, -1, -1));
    return box;
}

}  // namespace ambrelo::gui
