#pragma once

#include <QObject>
#include <functional>

class QDropEvent;
class QWidget;

namespace ambrelo::gui {

// Takes every drag that comes over a window and hands its drop to `onDrop`:
// the progress panel lies over the widget's drop target during a batch, and
// a drop there must be taken exactly as one on the widget itself. The drop
// is passed on directly rather than as a new event, since Qt sends a drop to
// the window that accepted the drag whatever its receiver. Owned by `from`.
class DropRelay : public QObject {
    Q_OBJECT
public:
    DropRelay(QWidget& from, std::function<void(QDropEvent&)> onDrop);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::function<void(QDropEvent&)> m_onDrop;
};

}  // namespace ambrelo::gui
