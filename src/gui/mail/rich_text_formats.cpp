/*
 * Translates the core's character formats and paragraph alignments into Qt text formats and back,
 * so the editor can write snapshot formats into a QTextDocument and rebuild a snapshot from it.
 * fromQtFormat starts from a fallback and overwrites only the properties the Qt format carries,
 * while toQtFormat sets all of them except an empty link.
 */
#include "gui/mail/rich_text_formats.h"

#include <QColor>
#include <QFont>
#include <QStringList>

#include <cmath>

namespace ambrelo::gui {

QTextCharFormat toQtFormat(const html::CharFormat& format)
{
    QTextCharFormat q;
    q.setFontFamilies(QStringList{QString::fromStdString(format.fontName)});
    // Sizes are kept in half points, so 21 half points give 10.5 pt.
    q.setFontPointSize(format.halfPoints / 2.0);
    // The colour packs red in the low byte, then green, then blue: 0x00336699 gives red 0x99,
    // green 0x66 and blue 0x33.
    q.setForeground(QColor(int(format.color & 0xFF), int((format.color >> 8) & 0xFF),
                           int((format.color >> 16) & 0xFF)));
    q.setFontWeight(format.bold ? QFont::Bold : QFont::Normal);
    q.setFontItalic(format.italic);
    q.setFontUnderline(format.underline);
    // The charset is stored as a custom property so that it survives the trip through the
    // QTextDocument and back into fromQtFormat.
    q.setProperty(kCharsetProperty, format.charset);
    switch (format.position) {
    case html::VerticalPosition::Superscript: q.setVerticalAlignment(QTextCharFormat::AlignSuperScript); break;
    case html::VerticalPosition::Subscript: q.setVerticalAlignment(QTextCharFormat::AlignSubScript); break;
    case html::VerticalPosition::Baseline: q.setVerticalAlignment(QTextCharFormat::AlignNormal); break;
    }
    q.setFontStrikeOut(format.strike);
    // An empty link leaves the format without an anchor, which fromQtFormat reads back as no link.
    if (!format.link.empty()) {
        q.setAnchor(true);
        q.setAnchorHref(QString::fromStdString(format.link));
    }
    return q;
}

html::CharFormat fromQtFormat(const QTextCharFormat& q, const html::CharFormat& fallback)
{
    html::CharFormat f = fallback;
    // The list property is preferred, and the single-family property is read only when the list is
    // absent.
    if (q.hasProperty(QTextFormat::FontFamilies)) {
        const QStringList families = q.fontFamilies().toStringList();
        if (!families.isEmpty()) {
            f.fontName = families.first().toStdString();
        }
    } else if (q.hasProperty(QTextFormat::FontFamily)) {
        f.fontName = q.stringProperty(QTextFormat::FontFamily).toStdString();
    }
    if (q.hasProperty(QTextFormat::FontPointSize)) {
        // The size is rounded to whole half points, so 10.3 pt gives lround(20.6) = 21.
        f.halfPoints = int(std::lround(q.fontPointSize() * 2.0));
    }
    if (q.hasProperty(QTextFormat::ForegroundBrush)) {
        const QColor c = q.foreground().color().toRgb();
        f.color = std::uint32_t(c.red()) | std::uint32_t(c.green()) << 8 | std::uint32_t(c.blue()) << 16;
    }
    if (q.hasProperty(QTextFormat::FontWeight)) {
        // Any weight from DemiBold up counts as bold, so a Medium weight reads as not bold.
        f.bold = q.fontWeight() >= QFont::DemiBold;
    }
    if (q.hasProperty(QTextFormat::FontItalic)) {
        f.italic = q.fontItalic();
    }
    if (q.hasProperty(QTextFormat::TextUnderlineStyle) || q.hasProperty(QTextFormat::FontUnderline)) {
        f.underline = q.fontUnderline();
    }
    if (q.hasProperty(kCharsetProperty)) {
        f.charset = q.intProperty(kCharsetProperty);
    }
    if (q.hasProperty(QTextFormat::TextVerticalAlignment)) {
        const auto v = q.verticalAlignment();
        f.position = v == QTextCharFormat::AlignSuperScript ? html::VerticalPosition::Superscript
                     : v == QTextCharFormat::AlignSubScript ? html::VerticalPosition::Subscript
                                                            : html::VerticalPosition::Baseline;
    }
    if (q.hasProperty(QTextFormat::FontStrikeOut)) {
        f.strike = q.fontStrikeOut();
    }
    // A link is never inherited: text outside an anchor is in none.
    f.link = q.isAnchor() ? q.anchorHref().toStdString() : std::string();
    return f;
}

Qt::Alignment toQtAlignment(html::Alignment alignment)
{
    switch (alignment) {
    case html::Alignment::Right:
        // AlignAbsolute keeps left and right literal instead of mirroring them in right-to-left
        // text.
        return Qt::AlignRight | Qt::AlignAbsolute;
    case html::Alignment::Center:
        return Qt::AlignHCenter;
    case html::Alignment::Left:
        break;
    }
    return Qt::AlignLeft | Qt::AlignAbsolute;
}

html::Alignment fromQtAlignment(Qt::Alignment alignment)
{
    const Qt::Alignment h = alignment & Qt::AlignHorizontal_Mask;
    // Centre is tested first, so a value that carries both the centre and right bits reads as
    // centre.
    if (h & Qt::AlignHCenter) {
        return html::Alignment::Center;
    }
    if (h & Qt::AlignRight) {
        return html::Alignment::Right;
    }
    return html::Alignment::Left;
}

}  // namespace ambrelo::gui
