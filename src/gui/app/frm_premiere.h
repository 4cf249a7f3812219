#pragma once

#include <QDialog>

#include "core/app/app_state.h"

class QLabel;
class QPushButton;
class QRadioButton;

namespace ambrelo::gui {

// "Première utilisation": which mail program takes the web copies, the
// built-in send box or another one. Opens by itself on first use and from the
// widget's menu; the choice takes effect at once.
class frm_Premiere : public QDialog {
    Q_OBJECT
public:
    explicit frm_Premiere(app::AppState& state, QWidget* parent = nullptr);

    QRadioButton* Option1 = nullptr;
    QRadioButton* Option2 = nullptr;
    QLabel* lblInfo = nullptr;
    QLabel* Image1 = nullptr;
    QPushButton* cmdFermer = nullptr;

private:
    app::AppState& m_state;
};

}  // namespace ambrelo::gui
