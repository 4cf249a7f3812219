/*
 * Builds the closing dialog with one tick box and a "Terminer" button. Clicking the button deletes
 * the run's web copies when the box is ticked, then closes the dialog as accepted. Focus goes back
 * to the button when the dialog shows and each time its window becomes active, so Enter or Space
 * ends it.
 */
#include "gui/app/frm_suppression.h"

#include <QCheckBox>
#include <QEvent>
#include <QFrame>
#include <QPushButton>

#include "gui/app/dialog_look.h"
#include "gui/app/web_copies.h"

namespace ambrelo::gui {

frm_Suppression::frm_Suppression(app::AppState& state, QWidget* parent) : QDialog(parent), m_state(state)
{
    setObjectName(QStringLiteral("frm_Suppression"));
    setWindowTitle(QStringLiteral("Fermeture"));
    setupSmallDialog(*this, QSize(231, 156), QColor(192, 192, 192));
    QFrame* panel = addPanel(*this, QRect(0, 0, 297, 113));

    chkFichiers = new QCheckBox(QStringLiteral("  Supprimer les copies web."), panel);
    chkFichiers->setGeometry(40, 40, qMax(185, chkFichiers->sizeHint().width()), 33);
    cmdTerminer = new QPushButton(QStringLiteral("Terminer"), this);
    cmdTerminer->setGeometry(64, 128, 97, 20);
    cmdTerminer->setDefault(true);
    connect(cmdTerminer, &QPushButton::clicked, this, &frm_Suppression::cmdTerminer_Click);
}

void frm_Suppression::cmdTerminer_Click()
{
    if (chkFichiers->isChecked()) {
        // Deletes the files in the state's current snapshot of web copies; entries already gone
        // from disk are skipped there.
        deleteWebCopies(m_state.TabWebCopies.snapshot());
    }
    accept();
}

void frm_Suppression::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    cmdTerminer->setFocus();
}

void frm_Suppression::changeEvent(QEvent* event)
{
    QDialog::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isActiveWindow()) {
        cmdTerminer->setFocus();
    }
}

}  // namespace ambrelo::gui
