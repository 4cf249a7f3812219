#pragma once

#include <QDialog>

#include "core/app/app_state.h"

class QCheckBox;
class QPushButton;

namespace ambrelo::gui {

// "Fermeture": offered when the widget closes with web copies made during
// the run; "Terminer" deletes them all when the box is ticked.
class frm_Suppression : public QDialog {
    Q_OBJECT
public:
    explicit frm_Suppression(app::AppState& state, QWidget* parent = nullptr);

    QCheckBox* chkFichiers = nullptr;
    QPushButton* cmdTerminer = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void cmdTerminer_Click();

    app::AppState& m_state;
};

}  // namespace ambrelo::gui
