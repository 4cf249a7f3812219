#pragma once

#include <QObject>
#include <QString>
#include <map>

class QAction;
class QLabel;
class QMainWindow;
class QProgressBar;
class QToolBar;
class QWidget;

namespace ambrelo::gui {

// The send box's command numbers.
enum MailCommand : int {
    kNouveau = 100,
    kOuvrir = 101,
    kEnregistrer = 102,
    kImprimer = 103,
    kOptionsImpression = 104,
    kEnvoyer = 105,
    kCouper = 106,
    kCopier = 107,
    kColler = 108,
    kAlignGauche = 109,
    kAlignCentre = 110,
    kAlignDroite = 111,
    kGras = 112,
    kItalique = 113,
    kSouligne = 114,
    kCarnetTo = 117,
    kHostTo = 118,
    kCarnetBcc = 119,
    kHostBcc = 120,
    kLabelObjet = 121,
    kHostObjet = 122,
    kConfigurer = 123,
    kHostAttachments = 124,
    kFermer = 127,
    kAjouterFichier = 129,
    kArreter = 130,
};

// The states the Update notification gives the bar controls.
struct BarStates {
    int alignChoice = 0;  // 0 left, 1 centre, 2 right
    bool isBold = false;
    bool isItalic = false;
    bool isUnderline = false;
    bool progressVisible = false;
    bool sending = false;  // "Envoyer" waits while a send runs
};

// The command bars and the status bar of the send box: seven tool bars, each
// a full row ("Standard", "Edition", "To", "Bcc", "Objet", "Attatchment" at
// the top, "Fermer" at the bottom), every control an action carrying its
// command number as data, the hosted fields inside their bars, and the
// status bar with the text pane (201) and the progress pane (200).
class MailBars : public QObject {
    Q_OBJECT
public:
    // `hosted` maps the hosted-window numbers (118, 120, 122, 124) to the
    // fields they show.
    MailBars(QMainWindow& window, const std::map<int, QWidget*>& hosted);

    QAction* action(int number) const;
    QToolBar* bar(const QString& name) const;
    QLabel* statusPane() const { return m_statusPane; }
    QProgressBar* progressBar() const { return m_progressBar; }
    bool progressVisible() const;
    void setProgressVisible(bool visible);

    // The Update notification: enabled and checked states from `states`.
    void update(const BarStates& states);

signals:
    // Execute: a control was used.
    void executed(int number);

private:
    void buildBars(QMainWindow& window, const std::map<int, QWidget*>& hosted);
    void buildStatusBar(QMainWindow& window);

    std::map<int, QAction*> m_actions;
    std::map<QString, QToolBar*> m_bars;
    QLabel* m_statusPane = nullptr;
    QProgressBar* m_progressBar = nullptr;
    bool m_progressShown = false;
};

}  // namespace ambrelo::gui
