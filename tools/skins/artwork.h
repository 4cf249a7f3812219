#pragma once

#include <QPainter>
#include <QRectF>

// Pieces of artwork shared by the skins, the pointer and the icon.
namespace skins {

// The umbrella mark, fitted in `box`, drawn in `colour`.
void drawUmbrella(QPainter& p, const QRectF& box, const QColor& colour);

// The round green badge with the umbrella: the logo and the icon.
void drawBadge(QPainter& p, const QRectF& box);

// A picture-frame glyph (the advert's illustration).
void drawPhotoGlyph(QPainter& p, const QRectF& box, qreal tilt);

// A bullet dot in the accent colour.
void drawBullet(QPainter& p, QPointF centre);

}  // namespace skins
