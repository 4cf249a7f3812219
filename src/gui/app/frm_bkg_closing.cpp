// The end of the widget: a double-click or the close button closes it; the
// web copies of the run are offered for deletion (or deleted when the
// setting says so), then everything it holds is released and the settings
// are saved.
#include <QCloseEvent>
#include <QMouseEvent>

#include "gui/app/frm_bkg.h"
#include "gui/app/frm_controls.h"
#include "gui/app/frm_suppression.h"
#include "gui/app/web_copies.h"
#include "gui/app/widget_hook.h"
#include "gui/convert/batch_bridge.h"

namespace ambrelo::gui {

void frmBkg::mouseDoubleClickEvent(QMouseEvent* event)
{
    event->accept();
    close();
}

void frmBkg::closeEvent(QCloseEvent* event)
{
    if (!m_unloaded) {
        QueryUnload();
        Form_Unload();
    }
    event->accept();
}

void frmBkg::QueryUnload()
{
    // A running batch stops after its current file first, so that every copy
    // it made is on the list the closing works from.
    MTC->cancelAndWait();
    const std::vector<std::string> copies = m_state.TabWebCopies.snapshot();
    if (copies.empty()) {
        return;
    }
    if (!m_state.IsErase) {
        frm_Suppression dialog(m_state);
        dialog.exec();
        return;
    }
    deleteWebCopies(copies);
}

void frmBkg::Form_Unload()
{
    m_unloaded = true;
    Timer1.stop();
    Timer2.stop();
    Timer4.stop();
    UnhookWidget(*this);
    delete MTC;
    MTC = nullptr;
    for (auto& skin : m_skins) {
        skin.reset();
    }
    if (m_services.saveOptions) {
        m_services.saveOptions(m_state);
    }
    if (m_services.unloadForms) {
        m_services.unloadForms();
    }
    m_controls->hide();
    emit unloaded();
}

}  // namespace ambrelo::gui
