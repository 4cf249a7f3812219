/*
 * Gives one window a dark look: applyDarkStyle takes the shared Fusion style, returns if it is
 * null, and otherwise has styleTree set it with a fresh dark palette on the window and the style
 * alone on each child present then.
 */
#include "gui/mail/dark_style.h"

#include <QPalette>
#include <QStyle>
#include <QStyleFactory>
#include <QWidget>

namespace ambrelo::gui {
namespace {

// The two-argument setColor sets a role for every colour group; only Text, WindowText and
// ButtonText then get a separate grey for the Disabled group.
QPalette darkPalette()
{
    const QColor window(45, 45, 48);
    const QColor base(30, 30, 30);
    const QColor text(230, 230, 230);
    const QColor disabled(120, 120, 120);
    const QColor accent(42, 130, 218);
    QPalette palette;
    palette.setColor(QPalette::Window, window);
    palette.setColor(QPalette::WindowText, text);
    palette.setColor(QPalette::Base, base);
    palette.setColor(QPalette::AlternateBase, window);
    palette.setColor(QPalette::ToolTipBase, QColor(60, 60, 64));
    palette.setColor(QPalette::ToolTipText, text);
    palette.setColor(QPalette::PlaceholderText, QColor(150, 150, 150));
    palette.setColor(QPalette::Text, text);
    palette.setColor(QPalette::Button, QColor(58, 58, 62));
    palette.setColor(QPalette::ButtonText, text);
    palette.setColor(QPalette::BrightText, Qt::white);
    palette.setColor(QPalette::Link, QColor(110, 170, 240));
    palette.setColor(QPalette::Highlight, accent);
    palette.setColor(QPalette::HighlightedText, Qt::white);
    palette.setColor(QPalette::Disabled, QPalette::Text, disabled);
    palette.setColor(QPalette::Disabled, QPalette::WindowText, disabled);
    palette.setColor(QPalette::Disabled, QPalette::ButtonText, disabled);
    return palette;
}

// One Fusion style for every dark window: a style set on a widget is not
// owned by it and must outlive it.
QStyle* fusion()
{
    // Created on the first call and never deleted; if creation fails, the null result is kept and
    // every later call returns null.
    static QStyle* style = QStyleFactory::create(QStringLiteral("Fusion"));
    return style;
}

void styleTree(QWidget& widget, QStyle* style, const QPalette& palette)
{
    widget.setStyle(style);
    widget.setPalette(palette);
    // findChildren is recursive, so grandchildren get the style too; the palette, set only on the
    // top widget, reaches them through Qt's palette inheritance.
    for (QWidget* child : widget.findChildren<QWidget*>()) {
        child->setStyle(style);
    }
}

}  // namespace

void applyDarkStyle(QWidget& window)
{
    QStyle* style = fusion();
    if (style == nullptr) {
        return;  // no Fusion in this Qt build: keep the platform's look
    }
    styleTree(window, style, darkPalette());
}

}  // namespace ambrelo::gui
