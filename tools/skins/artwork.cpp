/*
 * Draws the shared vector artwork with QPainter: an umbrella mark, a glowing round badge that
 * carries that mark in white, a tilted picture-frame glyph and a bullet dot. Shapes scale from the
 * box they are given, except the glyph's fixed pixel insets and the bullet's fixed 3.5 radius.
 * Each function sets its own pen and brush and leaves them changed for the caller. The exception
 * is drawPhotoGlyph, which saves and restores the painter around its translation and rotation.
 */
#include "artwork.h"

#include <QLinearGradient>
#include <QPainterPath>
#include <QRadialGradient>

#include "palette.h"

namespace skins {

void drawUmbrella(QPainter& p, const QRectF& box, const QColor& colour)
{
    const qreal w = box.width();
    const qreal h = box.height();
    const qreal left = box.left();
    // The canopy spans from 8% of the height down to its rim at 52%.
    const qreal top = box.top() + h * 0.08;
    const qreal rim = box.top() + h * 0.52;  // lower edge of the canopy

    // Canopy: a half ellipse whose lower edge is cut by three scallops.
    QPainterPath canopy;
    canopy.moveTo(left, rim);
    // Starting at 180 degrees and sweeping -180 traces the ellipse's upper half from its left
    // point to its right point. The ellipse is twice rim minus top high, so its centre line lies
    // on the rim.
    canopy.arcTo(QRectF(left, top, w, (rim - top) * 2), 180, -180);
    const qreal scallop = w / 3;
    for (int i = 0; i < 3; ++i) {
        // Scallops are placed right to left to follow the path, which now ends at the right. For w
        // = 90, scallop is 30 and x is 60, 30, then 0.
        const qreal x = left + w - scallop * (i + 1);
        // Each arc runs from 0 to 180 degrees, the upper half of a flat ellipse, so it bites
        // upward into the canopy.
        canopy.arcTo(QRectF(x, rim - scallop * 0.28, scallop, scallop * 0.56), 0, 180);
    }
    canopy.closeSubpath();
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    p.drawPath(canopy);

    // Tip, shaft and the hooked handle.
    const qreal cx = left + w / 2;
    // The stroke is never thinner than 1.5 pixels, so small marks keep a visible shaft.
    const qreal stroke = qMax<qreal>(1.5, w * 0.075);
    p.setPen(QPen(colour, stroke, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    // The tip stands above the canopy, from 2% of the height down to just below the canopy's top.
    p.drawLine(QPointF(cx, box.top() + h * 0.02), QPointF(cx, top + h * 0.02));
    QPainterPath handle;
    const qreal bottom = box.bottom() - h * 0.14;
    handle.moveTo(cx, rim);
    handle.lineTo(cx, bottom);
    const qreal hook = w * 0.2;
    // The circle's right edge is at cx, so the arc from 0 to -180 starts at the shaft's end and
    // curves down and to the left.
    handle.arcTo(QRectF(cx - hook, bottom - hook / 2, hook, hook), 0, -180);
    p.drawPath(handle);
}

void drawBadge(QPainter& p, const QRectF& box)
{
    // Offsetting the gradient centre up and to the left places the highlight there.
    QRadialGradient glow(box.center() - QPointF(box.width() * 0.2, box.height() * 0.25),
                         box.width() * 0.8);
    glow.setColorAt(0, kGreenLight);
    glow.setColorAt(1, kGreenDark);
    p.setPen(QPen(QColor(255, 255, 255, 60), qMax<qreal>(1, box.width() / 40)));
    p.setBrush(glow);
    // The half-pixel inset keeps the antialiased outline inside box.
    p.drawEllipse(box.adjusted(0.5, 0.5, -0.5, -0.5));
    // The umbrella fills the middle 56% of the width and 60% of the height.
    const QRectF mark = box.adjusted(box.width() * 0.22, box.height() * 0.2,
                                     -box.width() * 0.22, -box.height() * 0.2);
    drawUmbrella(p, mark, QColor(255, 255, 255));
}

void drawPhotoGlyph(QPainter& p, const QRectF& box, qreal tilt)
{
    p.save();
    p.translate(box.center());
    p.rotate(tilt);
    const QRectF frame(-box.width() / 2, -box.height() / 2, box.width(), box.height());
    p.setPen(QPen(QColor(0, 0, 0, 40), 1));
    p.setBrush(QColor(255, 255, 255));
    p.drawRoundedRect(frame, 3, 3);
    // The picture is inset 4 pixels but leaves 10 at the bottom, a wider lower margin.
    const QRectF picture = frame.adjusted(4, 4, -4, -10);
    QLinearGradient sky(picture.topLeft(), picture.bottomLeft());
    sky.setColorAt(0, QColor(120, 180, 230));
    sky.setColorAt(1, QColor(200, 228, 245));
    p.setPen(Qt::NoPen);
    p.setBrush(sky);
    p.drawRect(picture);
    QPainterPath hills;
    hills.moveTo(picture.bottomLeft());
    hills.lineTo(picture.left(), picture.bottom() - picture.height() * 0.3);
    hills.quadTo(picture.left() + picture.width() * 0.35, picture.top() + picture.height() * 0.35,
                 picture.left() + picture.width() * 0.6, picture.bottom() - picture.height() * 0.3);
    hills.quadTo(picture.right() - picture.width() * 0.15, picture.bottom() - picture.height() * 0.5,
                 picture.right(), picture.bottom() - picture.height() * 0.25);
    hills.lineTo(picture.bottomRight());
    hills.closeSubpath();
    p.setBrush(kGreen);
    p.drawPath(hills);
    p.setBrush(QColor(250, 210, 80));
    const qreal sun = picture.width() * 0.14;
    // The sun sits near the picture's top right, with a radius of 7% of its width.
    p.drawEllipse(QPointF(picture.right() - sun * 1.6, picture.top() + sun * 1.4), sun / 2, sun / 2);
    p.restore();
}

void drawBullet(QPainter& p, QPointF centre)
{
    p.setPen(Qt::NoPen);
    p.setBrush(kGreenLight);
    p.drawEllipse(centre, 3.5, 3.5);
}

}  // namespace skins
