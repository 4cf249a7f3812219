#pragma once

#include <QObject>

namespace ambrelo::gui {

class frmBkg;

// The widget's pointer filter: watches every event of the widget window,
// lets each one through untouched, and hands left-button presses, pointer
// moves and left-button releases to WidgetMouseDown/Move/Up in client
// pixels.
class WidgetEventFilter : public QObject {
    Q_OBJECT
public:
    explicit WidgetEventFilter(frmBkg& widget);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    frmBkg& m_widget;
};

// Install and remove the filter on the widget window.
void HookWidget(frmBkg& widget);
void UnhookWidget(frmBkg& widget);

}  // namespace ambrelo::gui
