// Start-up of the widget as the program makes it (single-instance claim,
// artwork decoded from the built-in PNGs, both windows, the pointer filter),
// ended at its first painted frame.
#include <QApplication>

#include "core/app/app_state.h"
#include "first_paint.h"
#include "gui/app/frm_bkg.h"
#include "gui/app/single_instance.h"

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    ambrelo::gui::SingleInstance instance;
    if (!instance.claim()) {
        return 1;
    }
    ambrelo::app::AppState state;
    ambrelo::gui::frmBkg widget(state, {}, {});
    QuitAfterFirstPaint quitter;
    widget.installEventFilter(&quitter);
    widget.Form_Load();
    const int rc = QApplication::exec();
    state.TabWebCopies.clear();
    return rc;
}
