/*
 * Draws the bar's command icons by hand on a transparent 36-pixel canvas: letters for the text
 * styles, four lines for the alignments, a page outline with a small mark for the file and
 * clipboard commands, and simple shapes for sending, settings and attachments. barIcon maps each
 * command constant to its drawing.
 */
#include "gui/mail/bar_icons.h"

#include <QFont>
#include <functional>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include "gui/mail/mail_bars.h"

namespace ambrelo::gui {
namespace {

constexpr int kSize = 36;  // drawn at twice the bar's icon size, for sharp high-DPI bars
const QColor kInk(225, 228, 232);
const QColor kAccent(92, 151, 32);

QPixmap canvas() {
    QPixmap pixmap(kSize, kSize);
    pixmap.fill(Qt::transparent);
    return pixmap;
}

// The glyph is drawn centred on the whole canvas in a 26-pixel serif font; bold, italic and
// underline come from the flags.
QIcon letter(const QString& text, bool bold, bool italic, bool underline)
{
    QPixmap pixmap = canvas();
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    QFont font(QStringLiteral("DejaVu Serif"));
    font.setPixelSize(26);
    font.setBold(bold);
    font.setItalic(italic);
    font.setUnderline(underline);
    painter.setFont(font);
    painter.setPen(kInk);
    painter.drawText(pixmap.rect(), Qt::AlignCenter, text);
    return QIcon(pixmap);
}

// Four lines of text laid out as the alignment puts them.
QIcon alignment(Qt::Alignment side)
{
    QPixmap pixmap = canvas();
    QPainter painter(&pixmap);
    painter.setPen(QPen(kInk, 3));
    // Long and short lines alternate, on rows 7 pixels apart from y = 7 to y = 28.
    const int widths[] = {28, 18, 28, 14};
    for (int i = 0; i < 4; ++i) {
        const int w = widths[i];
        int x = 4;
        if (side == Qt::AlignHCenter) x = (kSize - w) / 2;
        if (side == Qt::AlignRight) x = kSize - 4 - w;
        const int y = 7 + i * 7;
        painter.drawLine(x, y, x + w, y);
    }
    return QIcon(pixmap);
}

// A sheet of paper with a mark on it.
QIcon sheet(const std::function<void(QPainter&)>& mark)
{
    QPixmap pixmap = canvas();
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(kInk, 2.5));
    QPainterPath page;
    // A page whose top-right corner is cut off: that edge runs from (22, 3) down to (29, 10).
    page.moveTo(8, 3);
    page.lineTo(22, 3);
    page.lineTo(29, 10);
    page.lineTo(29, 33);
    page.lineTo(8, 33);
    page.closeSubpath();
    painter.drawPath(page);
    // The mark is drawn with the same painter, so it keeps the pen and the antialiasing set above.
    mark(painter);
    return QIcon(pixmap);
}

QIcon envelope()
{
    QPixmap pixmap = canvas();
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(kAccent.lighter(130), 3));
    painter.drawRect(3, 8, 30, 21);
    // The flap runs from the two top corners to the centre point (18, 21), 13 pixels down.
    painter.drawPolyline(QPolygon({QPoint(3, 8), QPoint(18, 21), QPoint(33, 8)}));
    return QIcon(pixmap);
}

QIcon clip()
{
    QPixmap pixmap = canvas();
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(kInk, 2.5));
    // A rounded bar 12 wide and 28 tall, with a line down its middle at x = 17.
    painter.drawRoundedRect(QRectF(11, 3, 12, 28), 6, 6);
    painter.drawLine(QPointF(17, 10), QPointF(17, 24));
    return QIcon(pixmap);
}

QIcon gear()
{
    QPixmap pixmap = canvas();
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(kInk, 4));
    // Eight teeth, one every 45 degrees, each drawn from 10 to 15 pixels out from the centre (18,
    // 18) by rotating the painter; save and restore reset the transform for each tooth.
    for (int angle = 0; angle < 360; angle += 45) {
        painter.save();
        painter.translate(18, 18);
        painter.rotate(angle);
        painter.drawLine(0, 10, 0, 15);
        painter.restore();
    }
    painter.setPen(QPen(kInk, 3));
    painter.drawEllipse(QPointF(18, 18), 8, 8);
    return QIcon(pixmap);
}

}  // namespace

QIcon barIcon(int command)
{
    switch (command) {
    case kEnvoyer: return envelope();
    case kConfigurer: return gear();
    case kNouveau: return sheet([](QPainter&) {});
    case kOuvrir: return sheet([](QPainter& p) { p.drawLine(12, 20, 25, 20); p.drawLine(18, 14, 25, 20); p.drawLine(18, 26, 25, 20); });
    case kEnregistrer: return sheet([](QPainter& p) { p.drawLine(18, 12, 18, 26); p.drawLine(12, 20, 18, 26); p.drawLine(24, 20, 18, 26); });
    case kImprimer: return sheet([](QPainter& p) { p.drawRect(4, 17, 29, 10); });
    case kOptionsImpression: return sheet([](QPainter& p) { p.drawRect(12, 12, 13, 16); });
    case kCouper: return letter(QStringLiteral("✂"), false, false, false);
    case kCopier: return sheet([](QPainter& p) { p.drawRect(4, 9, 15, 20); });
    case kColler: return sheet([](QPainter& p) { p.drawRect(13, 0, 10, 6); });
    case kGras: return letter(QStringLiteral("G"), true, false, false);
    case kItalique: return letter(QStringLiteral("I"), false, true, false);
    case kSouligne: return letter(QStringLiteral("S"), false, false, true);
    case kAlignGauche: return alignment(Qt::AlignLeft);
    case kAlignCentre: return alignment(Qt::AlignHCenter);
    case kAlignDroite: return alignment(Qt::AlignRight);
    case kAjouterFichier: return clip();
    // Any other command gets an empty icon.
    default: return {};
    }
}

}  // namespace ambrelo::gui
