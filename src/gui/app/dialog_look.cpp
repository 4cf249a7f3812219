/*
 * Gives the small dialogs their shared frame and their grey control area. setupSmallDialog fixes
 * the size, the title bar, the colours and a centred place; addPanel then lays a light grey frame,
 * owned by the dialog, that holds the controls.
 */
#include "gui/app/dialog_look.h"

#include <QDialog>
#include <QFrame>
#include <QGuiApplication>
#include <QScreen>

namespace ambrelo::gui {

void setupSmallDialog(QDialog& dialog, QSize size, const QColor& background)
{
    // CustomizeWindowHint with only WindowTitleHint keeps the title bar but drops the close,
    // minimise and maximise buttons.
    dialog.setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    dialog.setFixedSize(size);
    QPalette palette = dialog.palette();
    palette.setColor(QPalette::Window, background);
    palette.setColor(QPalette::WindowText, Qt::black);
    palette.setColor(QPalette::ButtonText, Qt::black);
    dialog.setPalette(palette);
    dialog.setAutoFillBackground(true);
    // Without a primary screen, the dialog stays where Qt places it.
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        QRect frame(QPoint(0, 0), size);
        frame.moveCenter(screen->availableGeometry().center());
        dialog.move(frame.topLeft());
    }
}

QFrame* addPanel(QDialog& dialog, const QRect& place)
{
    auto* panel = new QFrame(&dialog);
    panel->setObjectName(QStringLiteral("Picture1"));
    panel->setGeometry(place);
    panel->setFrameShape(QFrame::NoFrame);
    QPalette palette = panel->palette();
    palette.setColor(QPalette::Window, QColor(224, 224, 224));
    panel->setPalette(palette);
    panel->setAutoFillBackground(true);
    return panel;
}

}  // namespace ambrelo::gui
