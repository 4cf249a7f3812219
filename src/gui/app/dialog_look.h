#pragma once

#include <QColor>
#include <QRect>

class QDialog;
class QFrame;

namespace ambrelo::gui {

// The look shared by the two small dialogs: a fixed size, a title bar
// without system buttons, centred on the screen, and a light panel at the
// top holding the controls.
void setupSmallDialog(QDialog& dialog, QSize size, const QColor& background);
QFrame* addPanel(QDialog& dialog, const QRect& place);

}  // namespace ambrelo::gui
