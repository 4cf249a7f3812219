#include "gui/app/skin_shape.h"

#include <QVector>

namespace ambrelo::gui {
namespace {

// Runs of non-transparent pixels of one row, as [start, end) pairs.
QVector<QPair<int, int>> rowRuns(const QImage& image, int y)
{
    QVector<QPair<int, int>> runs;
    const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
    int start = -1;
    for (int x = 0; x < image.width(); ++x) {
        const bool solid = qAlpha(row[x]) != 0;
        if (solid && start < 0) {
            start = x;
        } else if (!solid && start >= 0) {
            runs.append({start, x});
            start = -1;
        }
    }
    if (start >= 0) {
        runs.append({start, image.width()});
    }
    return runs;
}

}  // namespace

QRegion opaqueRegion(const QImage& image)
{
    if (image.isNull()) {
        return {};
    }
    const QImage argb = image.format() == QImage::Format_ARGB32_Premultiplied ||
                                image.format() == QImage::Format_ARGB32
                            ? image
                            : image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    // Rows with the same runs are merged into taller rectangles: a rounded
    // card makes a few dozen rectangles instead of one per row.
    QVector<QRect> rects;
    QVector<QPair<int, int>> previous;
    int bandTop = 0;
    auto flush = [&](int bandBottom) {
        for (const auto& run : previous) {
            rects.append(QRect(run.first, bandTop, run.second - run.first, bandBottom - bandTop));
        }
    };
    for (int y = 0; y < argb.height(); ++y) {
        QVector<QPair<int, int>> runs = rowRuns(argb, y);
        if (runs != previous) {
            flush(y);
            previous = std::move(runs);
            bandTop = y;
        }
    }
    flush(argb.height());
    QRegion region;
    region.setRects(rects.constData(), static_cast<int>(rects.size()));
    return region;
}

}  // namespace ambrelo::gui
