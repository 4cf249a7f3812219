#pragma once

#include <QMenu>

#include "core/app/app_state.h"

namespace ambrelo::gui {

// The menu behind the widget's logo. Built anew at every opening; the
// entries' enabled state and check marks are refreshed from the settings
// just before it shows.
class WidgetMenu : public QMenu {
    Q_OBJECT
public:
    enum Command {
        kChoixMessagerie = 100,
        kOuvrirMessagerie = 101,
        kLimiter = 102,
        kSupprimer = 103,
    };

    WidgetMenu(const app::AppState& state, QWidget* parent);

    // Shows the menu at `at` and returns the chosen command, 0 for none.
    int exec(const QPoint& at);

    QAction* entry(int id) const;

private:
    void addEntry(int id, const QString& text, bool checkable);
    void refresh();  // the toolkit's update notification

    const app::AppState& m_state;
};

}  // namespace ambrelo::gui
