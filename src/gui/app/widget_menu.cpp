/*
 * Builds the logo menu with four entries, each carrying its command number as action data. Their
 * state is refreshed from AppState on aboutToShow, and exec maps the chosen action back to that
 * number.
 */
#include "gui/app/widget_menu.h"

namespace ambrelo::gui {

WidgetMenu::WidgetMenu(const app::AppState& state, QWidget* parent) : QMenu(parent), m_state(state)
{
    setObjectName(QStringLiteral("Popup"));
    // Light on the dark card, with the skin's green as a frame: the menu must
    // stand out from what it opens over at first sight.
    setStyleSheet(QStringLiteral(
        "QMenu { background: rgb(244,246,248); color: rgb(22,24,28); border: 2px solid rgb(92,151,32);"
        " padding: 4px; }"
        "QMenu::item { padding: 6px 24px 6px 28px; }"
        "QMenu::item:selected { background: rgb(92,151,32); color: white; }"
        "QMenu::item:disabled { color: rgb(128,132,140); }"
        "QMenu::separator { height: 1px; background: rgb(200,204,210); margin: 4px 8px; }"));
    addEntry(kChoixMessagerie, QStringLiteral("Choix du logiciel de messagerie."), false);
    addEntry(kOuvrirMessagerie, QStringLiteral("Ouvrir le logiciel de messagerie de l'ambrelo."), false);
    addSeparator();
    addEntry(kLimiter, QStringLiteral("Limiter à 5 Mo la taille des fichiers envoyés."), true);
    addEntry(kSupprimer, QStringLiteral("Supprimer automatiquement les copies web."), true);
    connect(this, &QMenu::aboutToShow, this, &WidgetMenu::refresh);
}

void WidgetMenu::addEntry(int id, const QString& text, bool checkable)
{
    QAction* action = addAction(text);
    // The id stored as data is what entry and exec read back. The separator holds no data, so its
    // toInt() is 0, which matches no command.
    action->setData(id);
    action->setCheckable(checkable);
}

QAction* WidgetMenu::entry(int id) const
{
    for (QAction* action : actions()) {
        if (action->data().toInt() == id) {
            return action;
        }
    }
    return nullptr;
}

void WidgetMenu::refresh()
{
    // Opening the mail program is offered only while it is not already open.
    entry(kOuvrirMessagerie)->setEnabled(!m_state.MailOpen);
    entry(kLimiter)->setChecked(m_state.IsLimited);
    entry(kSupprimer)->setChecked(m_state.IsErase);
}

int WidgetMenu::exec(const QPoint& at)
{
    const QAction* chosen = QMenu::exec(at);
    // Closing the menu without a choice gives a null action, reported as 0, which lies below every
    // command number.
    return chosen ? chosen->data().toInt() : 0;
}

}  // namespace ambrelo::gui
