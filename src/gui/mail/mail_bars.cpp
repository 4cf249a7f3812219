/*
 * Builds the send box's tool bars and status bar from the kControls table. Bars are made first in
 * kBarNames order; each row of the table then becomes a button, label or hosted-field action on
 * its bar, carrying its command number as data. Each bar's actionTriggered is relayed as executed
 * with that number. update sets enabled and checked states from a BarStates, and the progress
 * pane's visibility is kept in a flag of its own.
 */
#include "gui/mail/mail_bars.h"

#include <QAction>
#include <QLabel>
#include <QMainWindow>
#include <QProgressBar>
#include <QStatusBar>
#include <QToolBar>
#include <QToolButton>
#include <array>

#include "gui/mail/bar_icons.h"

namespace ambrelo::gui {
namespace {

// Button is an icon action, Label a static text, and Hosted a widget the caller supplies through
// the hosted map.
enum class Kind { Button, Label, Hosted };

// bar names the tool bar by its object name. number becomes the action's data and is 0 only for
// the filler label, which is not kept. beginsGroup puts a separator before the control.
struct BarControl {
    const char* bar;
    int number;
    Kind kind;
    const char* caption;
    bool beginsGroup;
};

// Every control of the bars, bar by bar, in order.
constexpr std::array kControls{
    BarControl{"Standard", kEnvoyer, Kind::Button, "Envoyer", false},
    BarControl{"Standard", kConfigurer, Kind::Button, "Configurer", false},
    BarControl{"Edition", kNouveau, Kind::Button, "Nouveau", false},
    BarControl{"Edition", kOuvrir, Kind::Button, "Ouvrir", false},
    BarControl{"Edition", kEnregistrer, Kind::Button, "Enregistrer", false},
    BarControl{"Edition", kImprimer, Kind::Button, "Imprimer", true},
    BarControl{"Edition", kOptionsImpression, Kind::Button, "Options d'impression", false},
    BarControl{"Edition", kCouper, Kind::Button, "Couper", true},
    BarControl{"Edition", kCopier, Kind::Button, "Copier", false},
    BarControl{"Edition", kColler, Kind::Button, "Coller", false},
    BarControl{"Edition", kGras, Kind::Button, "Gras", true},
    BarControl{"Edition", kItalique, Kind::Button, "Italique", false},
    BarControl{"Edition", kSouligne, Kind::Button, "Souligné", false},
    BarControl{"Edition", kAlignGauche, Kind::Button, "Alignement à gauche", true},
    BarControl{"Edition", kAlignCentre, Kind::Button, "Alignement centré", false},
    BarControl{"Edition", kAlignDroite, Kind::Button, "Alignement à droite", false},
    BarControl{"To", kCarnetTo, Kind::Button, "A :       ", false},
    BarControl{"To", kHostTo, Kind::Hosted, "", false},
    BarControl{"Bcc", kCarnetBcc, Kind::Button, "Cc :     ", false},
    BarControl{"Bcc", kHostBcc, Kind::Hosted, "", false},
    BarControl{"Objet", kLabelObjet, Kind::Label, "Objet :", false},
    BarControl{"Objet", kHostObjet, Kind::Hosted, "", false},
    BarControl{"Attatchment", kAjouterFichier, Kind::Button, "Ajoutez un fichier joint", false},
    BarControl{"Attatchment", 0, Kind::Label, " ", false},
    BarControl{"Attatchment", kHostAttachments, Kind::Hosted, "", false},
    BarControl{"Fermer", kArreter, Kind::Button, "Arrêter", false},
    BarControl{"Fermer", kFermer, Kind::Button, "Fermer", true},
};

// Also the row order on screen. Each bar named in kControls must appear here, because buildBars
// looks bars up with map::at, which throws on an unknown name.
constexpr std::array kBarNames{"Standard", "Edition", "To", "Bcc", "Objet", "Attatchment", "Fermer"};

// The editing buttons show their icon only (their caption is the tooltip),
// and so does the attachment button, which shares its row with the list;
// the others show their caption.
bool iconOnly(const QString& bar)
{
    return bar == QLatin1String("Edition") || bar == QLatin1String("Attatchment");
}

// Bars cannot be moved or floated, and their toggle action is disabled so the context menu cannot
// hide them. Every top bar after the first gets a break so it starts its own row, and "Fermer"
// goes alone to the bottom area.
QToolBar* makeBar(QMainWindow& window, const char* name, bool firstRow)
{
    auto* bar = new QToolBar(QString::fromUtf8(name), &window);
    bar->setObjectName(QString::fromUtf8(name));
    bar->setMovable(false);
    bar->setFloatable(false);
    bar->setIconSize(QSize(18, 18));
    bar->toggleViewAction()->setEnabled(false);
    const bool last = QLatin1String(name) == QLatin1String("Fermer");
    if (last) {
        window.addToolBar(Qt::BottomToolBarArea, bar);
    } else {
        if (!firstRow) {
            window.addToolBarBreak(Qt::TopToolBarArea);
        }
        window.addToolBar(Qt::TopToolBarArea, bar);
    }
    return bar;
}

QAction* addLabel(QToolBar& bar, const BarControl& control)
{
    auto* label = new QLabel(QString::fromUtf8(control.caption), &bar);
    label->setContentsMargins(4, 0, 6, 0);
    return bar.addWidget(label);
}

QAction* addButton(QToolBar& bar, const BarControl& control)
{
    const QString caption = QString::fromUtf8(control.caption);
    // The tooltip is trimmed because some captions carry padding: "A :       " becomes "A :".
    QAction* action = bar.addAction(barIcon(control.number), caption);
    action->setToolTip(caption.trimmed());
    // widgetForAction gives the tool button the bar made for this action.
    if (auto* button = qobject_cast<QToolButton*>(bar.widgetForAction(action))) {
        button->setToolButtonStyle(iconOnly(bar.objectName()) ? Qt::ToolButtonIconOnly
                                                               : Qt::ToolButtonTextBesideIcon);
        // With no icon, the button shows its caption whatever its bar.
        if (action->icon().isNull()) {
            button->setToolButtonStyle(Qt::ToolButtonTextOnly);
        }
        button->setAccessibleName(caption.trimmed());
    }
    return action;
}

}  // namespace

MailBars::MailBars(QMainWindow& window, const std::map<int, QWidget*>& hosted) : QObject(&window)
{
    buildBars(window, hosted);
    buildStatusBar(window);
}

void MailBars::buildBars(QMainWindow& window, const std::map<int, QWidget*>& hosted)
{
    for (const char* name : kBarNames) {
        // m_bars is empty only on the first pass, so only "Standard" goes without a row break.
        m_bars[QString::fromUtf8(name)] = makeBar(window, name, m_bars.empty());
    }
    for (const BarControl& control : kControls) {
        QToolBar& bar = *m_bars.at(QString::fromUtf8(control.bar));
        if (control.beginsGroup) {
            bar.addSeparator();
        }
        QAction* action = nullptr;
        switch (control.kind) {
        case Kind::Button: action = addButton(bar, control); break;
        case Kind::Label: action = addLabel(bar, control); break;
        // Throws when the caller's map lacks one of the hosted numbers.
        case Kind::Hosted: action = bar.addWidget(hosted.at(control.number)); break;
        }
        action->setData(control.number);
        // The filler label, number 0, stays out of m_actions, so action(0) gives null.
        if (control.number != 0) {
            m_actions[control.number] = action;
        }
    }
    for (auto& [name, bar] : m_bars) {
        // The command number is read back from the action's data.
        connect(bar, &QToolBar::actionTriggered, this,
                [this](QAction* action) { emit executed(action->data().toInt()); });
    }
    // Checkable so that update can show the current font and alignment.
    for (int number : {kGras, kItalique, kSouligne, kAlignGauche, kAlignCentre, kAlignDroite}) {
        m_actions.at(number)->setCheckable(true);
    }
}

void MailBars::buildStatusBar(QMainWindow& window)
{
    QStatusBar* status = window.statusBar();
    status->setSizeGripEnabled(false);
    m_statusPane = new QLabel(QStringLiteral("Etat"), status);
    m_statusPane->setObjectName(QStringLiteral("StatusPane"));
    m_statusPane->setToolTip(QStringLiteral("Mon état"));
    // Screen readers read the pane's text itself, with its role beside it.
    m_statusPane->setAccessibleDescription(QStringLiteral("Mon état"));
    m_statusPane->setFixedWidth(230);
    status->addWidget(m_statusPane);
    m_progressBar = new QProgressBar(status);
    m_progressBar->setObjectName(QStringLiteral("ProgressPane"));
    m_progressBar->setAccessibleName(QStringLiteral("Progression de l'envoi"));
    m_progressBar->setRange(0, 100);
    m_progressBar->setValue(0);
    m_progressBar->setFixedWidth(180);
    status->addWidget(m_progressBar);
    // Hidden at start, matching m_progressShown's initial false.
    m_progressBar->hide();
}

QAction* MailBars::action(int number) const
{
    // Null for any number not in the table, and for 0.
    const auto found = m_actions.find(number);
    return found == m_actions.end() ? nullptr : found->second;
}

QToolBar* MailBars::bar(const QString& name) const
{
    const auto found = m_bars.find(name);
    return found == m_bars.end() ? nullptr : found->second;
}

// Hidden windows report isVisible() false, so the pane's own state is kept.
bool MailBars::progressVisible() const { return m_progressShown; }

void MailBars::setProgressVisible(bool visible)
{
    m_progressShown = visible;
    m_progressBar->setVisible(visible);
}

void MailBars::update(const BarStates& states)
{
    // Printing stays disabled whatever the states say.
    action(kImprimer)->setEnabled(false);
    action(kOptionsImpression)->setEnabled(false);
    // An alignChoice outside 0 to 2, such as 3, leaves all three unchecked.
    action(kAlignGauche)->setChecked(states.alignChoice == 0);
    action(kAlignCentre)->setChecked(states.alignChoice == 1);
    action(kAlignDroite)->setChecked(states.alignChoice == 2);
    action(kGras)->setChecked(states.isBold);
    action(kItalique)->setChecked(states.isItalic);
    action(kSouligne)->setChecked(states.isUnderline);
    // "Arrêter" can be used only while the progress pane shows, and "Envoyer" only while no send
    // runs.
    action(kArreter)->setEnabled(states.progressVisible);
    action(kEnvoyer)->setEnabled(!states.sending);
}

}  // namespace ambrelo::gui
