#pragma once

#include <QWidget>

class QFrame;
class QLabel;
class QProgressBar;

namespace ambrelo::gui {

// The companion window that lies exactly on the widget and carries the
// progress panel over the drop target. Only the panel is visible and takes
// the pointer; the window itself is shown only while the panel is.
class frmControls : public QWidget {
    Q_OBJECT
public:
    explicit frmControls(QWidget* owner);

    // The bar's range for the batch about to start, its value at 1.
    void prepareProgress(int maximum);
    // The progress panel appears with its bar at `value` of `maximum`.
    void showProgress(int maximum, int value);
    void setProgress(int value);
    void hideProgress();
    bool progressVisible() const;

    QFrame* cnrProgressBar = nullptr;
    QProgressBar* ProgressBar = nullptr;
    QLabel* lblEtat = nullptr;

private:
    void showCount();
};

}  // namespace ambrelo::gui
