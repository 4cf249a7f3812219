/*
 * Paints the widget's skins, its pointer and the program icon into transparent premultiplied ARGB
 * images. paintSkin layers the card, header, instructions, drop target, both buttons and the
 * advert in that order on one painter. Each helper places its shapes at the fixed palette
 * rectangles, where the widget's zones lie. The button and advert helpers clip to their own
 * rectangle inside save and restore. The others leave pen, brush and font changed, so every helper
 * sets its own before drawing.
 */
#include "skin.h"

#include <QFont>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include "artwork.h"
#include "palette.h"

namespace skins {
namespace {

QFont font(int pixels, bool bold = false)
{
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setPixelSize(pixels);
    f.setBold(bold);
    // Without hinting, glyph shapes follow their outlines rather than being snapped to the pixel
    // grid.
    f.setHintingPreference(QFont::PreferNoHinting);
    return f;
}

void drawCard(QPainter& p)
{
    // The half-pixel inset puts the 1-pixel edge on pixel centres, inside kCard.
    const QRectF card = QRectF(kCard).adjusted(0.5, 0.5, -0.5, -0.5);
    QLinearGradient fill(card.topLeft(), card.bottomLeft());
    fill.setColorAt(0, kCardTop);
    fill.setColorAt(1, kCardBottom);
    p.setPen(QPen(kCardEdge, 1));
    p.setBrush(fill);
    p.drawRoundedRect(card, 22, 22);
    // A faint light along the top edge gives the card some depth.
    p.setPen(QPen(QColor(255, 255, 255, 28), 1));
    // The highlight stops 22 pixels short of each end, the corner radius, so it stays on the
    // straight part of the edge.
    p.drawLine(QPointF(card.left() + 22, card.top() + 1.5), QPointF(card.right() - 22, card.top() + 1.5));
}

void drawHeader(QPainter& p)
{
    drawBadge(p, QRectF(46, 30, 58, 58));
    p.setPen(kText);
    p.setFont(font(28, true));
    p.drawText(QPointF(116, 64), QStringLiteral("Ambrelo"));
    p.setPen(kTextSoft);
    p.setFont(font(12));
    p.drawText(QPointF(118, 84), QStringLiteral("Vos photos prêtes pour le web"));
    p.setPen(QPen(kCardEdge, 1));
    // A y of 120.5 centres the 1-pixel rule on a single pixel row.
    p.drawLine(QPointF(52, 120.5), QPointF(442, 120.5));
}

void drawInstructions(QPainter& p)
{
    static const char* const lines[] = {
        "Déposez vos photos, ou le dossier qui les contient, sur la cible ci-dessous.",
        "Elles vous sont envoyées par e-mail dans leur nouveau format web.",
        "Vous les retrouvez aussi dans le dossier Ambrelo_Web, à côté de leur dossier d'origine.",
    };
    p.setFont(font(14));
    // Lines stack from y 142. Each is wrapped in a box up to 60 pixels tall, and the next starts
    // 16 pixels below the height drawText actually used, so a wrapped line pushes the rest down.
    qreal top = 142;
    for (const char* line : lines) {
        const QRectF box(80, top, 352, 60);
        QRectF used;
        // At top + 9, the bullet sits beside the first text line.
        drawBullet(p, QPointF(64, top + 9));
        p.setPen(kText);
        p.drawText(box, Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop,
                   QString::fromUtf8(line), &used);
        top += used.height() + 16;
    }
}

void drawDropTarget(QPainter& p)
{
    // The fill is inset 1 pixel inside kDropTarget, and the dashed border a further 4.
    const QRectF box = QRectF(kDropTarget).adjusted(1, 1, -1, -1);
    p.setPen(Qt::NoPen);
    p.setBrush(kTarget);
    p.drawRoundedRect(box, 10, 10);
    QPen dash(kGreen, 1.6, Qt::DashLine, Qt::RoundCap);
    dash.setDashPattern({4, 3});
    p.setPen(dash);
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(box.adjusted(4, 4, -4, -4), 7, 7);

    // The target is centred at x 124. Its ticks run from radius 13 to 27, crossing the 19-pixel
    // ring and reaching beyond it.
    const QPointF aim(124, box.center().y());
    p.setPen(QPen(kGreen, 2.4, Qt::SolidLine, Qt::RoundCap));
    p.drawEllipse(aim, 19, 19);
    p.drawEllipse(aim, 9, 9);
    for (const QPointF d : {QPointF(1, 0), QPointF(-1, 0), QPointF(0, 1), QPointF(0, -1)}) {
        p.drawLine(aim + d * 13, aim + d * 27);
    }
    p.setPen(Qt::NoPen);
    p.setBrush(kGreen);
    p.drawEllipse(aim, 2.6, 2.6);

    p.setPen(kInk);
    p.setFont(font(16, true));
    // The two text baselines sit 3 pixels above and 16 pixels below the box's centre.
    p.drawText(QPointF(168, box.center().y() - 3), QStringLiteral("Déposez vos photos ici"));
    p.setPen(QColor(96, 104, 112));
    p.setFont(font(12));
    p.drawText(QPointF(168, box.center().y() + 16), QStringLiteral("Fichiers ou dossier entier"));
}

void drawCancelButton(QPainter& p, bool hover)
{
    p.save();
    // The clip keeps every pixel of the button, antialiasing included, inside kCancelButton.
    p.setClipRect(kCancelButton);
    const QRectF pill = QRectF(kCancelButton).adjusted(0.5, 0.5, -0.5, -0.5);
    QLinearGradient fill(pill.topLeft(), pill.bottomLeft());
    fill.setColorAt(0, hover ? kGreenLight : QColor(78, 85, 96));
    fill.setColorAt(1, hover ? kGreen : QColor(58, 64, 72));
    p.setPen(QPen(hover ? kGreenLight.lighter(115) : QColor(96, 104, 116), 1));
    p.setBrush(fill);
    // A radius of 12.5 on the 26-pixel-high pill makes nearly round ends.
    p.drawRoundedRect(pill, 12.5, 12.5);
    p.setPen(hover ? QColor(255, 255, 255) : kText);
    p.setFont(font(13, true));
    p.drawText(pill, Qt::AlignCenter, QStringLiteral("Annuler"));
    p.restore();
}

void drawCloseButton(QPainter& p, bool hover)
{
    p.save();
    p.setClipRect(kCloseButton);
    // The uneven insets turn the 33 by 31 zone into a 30 by 30 square, so the ellipse is a circle.
    const QRectF disc = QRectF(kCloseButton).adjusted(1.5, 0.5, -1.5, -0.5);
    p.setPen(QPen(hover ? QColor(240, 120, 110) : QColor(92, 100, 112), 1));
    p.setBrush(hover ? kRed : QColor(60, 66, 75));
    p.drawEllipse(disc);
    const QPointF c = disc.center();
    p.setPen(QPen(hover ? QColor(255, 255, 255) : kText, 2.2, Qt::SolidLine, Qt::RoundCap));
    // The cross is two diagonals 11 pixels wide, meeting at the disc's centre.
    p.drawLine(c + QPointF(-5.5, -5.5), c + QPointF(5.5, 5.5));
    p.drawLine(c + QPointF(-5.5, 5.5), c + QPointF(5.5, -5.5));
    p.restore();
}

void drawAdvertText(QPainter& p, const QString& first, const QString& second, const QString& link)
{
    p.setPen(kInk);
    p.setFont(font(17, true));
    // All advert text starts at x 196, right of the artwork, with baselines at 515, 537 and 566.
    p.drawText(QPointF(196, 515), first);
    p.drawText(QPointF(196, 537), second);
    p.setPen(kGreenDark);
    p.setFont(font(12, true));
    p.drawText(QPointF(196, 566), link);
}

void drawAdvert(QPainter& p, int variant)
{
    p.save();
    p.setClipRect(kAdvert);
    const QRectF panel = QRectF(kAdvert).adjusted(0.5, 0.5, -0.5, -0.5);
    p.setPen(QPen(QColor(220, 214, 200), 1));
    p.setBrush(kAdvertPaper);
    p.drawRoundedRect(panel, 14, 14);
    // Variant 0 shows two overlapping tilted glyphs. Any other value shows the badge and the
    // second wording.
    if (variant == 0) {
        drawPhotoGlyph(p, QRectF(100, 500, 58, 50), -10);
        drawPhotoGlyph(p, QRectF(122, 508, 58, 50), 8);
        drawAdvertText(p, QStringLiteral("Des photos légères,"), QStringLiteral("prêtes à partager."),
                       QStringLiteral("Ambrelo, par Brevano  ›"));
    } else {
        drawBadge(p, QRectF(108, 494, 70, 70));
        drawAdvertText(p, QStringLiteral("Envoyez vos photos"), QStringLiteral("en un seul geste."),
                       QStringLiteral("Découvrez nos outils  ›"));
    }
    p.restore();
}

}  // namespace

QImage paintSkin(int advert, Hover hover)
{
    QImage image(kSkinSize, QImage::Format_ARGB32_Premultiplied);
    // The transparent fill keeps everything outside the rounded card see-through.
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
    drawCard(p);
    drawHeader(p);
    drawInstructions(p);
    drawDropTarget(p);
    drawCancelButton(p, hover == Hover::Cancel);
    drawCloseButton(p, hover == Hover::Close);
    drawAdvert(p, advert);
    return image;
}

QImage paintPointer()
{
    QImage image(32, 32, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath arrow;
    // The arrow's tip is at (2, 2).
    arrow.moveTo(2, 2);
    arrow.lineTo(2, 24);
    arrow.lineTo(8, 18.5);
    arrow.lineTo(12.5, 28);
    arrow.lineTo(16.5, 26);
    arrow.lineTo(12, 17);
    arrow.lineTo(20, 17);
    arrow.closeSubpath();
    p.setPen(QPen(QColor(20, 24, 28), 1.4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(QColor(255, 255, 255));
    p.drawPath(arrow);
    // A 14-pixel badge sits in the pointer's lower right corner.
    drawBadge(p, QRectF(17, 17, 14, 14));
    return image;
}

QImage paintIcon(int size)
{
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal s = size;
    // The tile keeps a 4% margin, has corners at 20% of the size, and holds a badge inset 10%
    // more. At size 16 the badge box runs from 2.24 to 13.76.
    const QRectF tile(s * 0.04, s * 0.04, s * 0.92, s * 0.92);
    QLinearGradient fill(tile.topLeft(), tile.bottomLeft());
    fill.setColorAt(0, kCardTop);
    fill.setColorAt(1, kCardBottom);
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.drawRoundedRect(tile, s * 0.2, s * 0.2);
    drawBadge(p, tile.adjusted(s * 0.1, s * 0.1, -s * 0.1, -s * 0.1));
    return image;
}

}  // namespace skins
