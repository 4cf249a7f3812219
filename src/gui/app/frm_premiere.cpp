/*
 * Builds the first-use dialog that chooses between the program's own send box and another mail
 * program. The choice is written straight into the shared state's IsNotMyMail as the radio buttons
 * toggle. IsFirstUse is cleared as soon as the dialog is built, whether or not the choice changes,
 * and the only button, "Fermer", accepts the dialog.
 */
#include "gui/app/frm_premiere.h"

#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

#include "gui/app/dialog_look.h"
#include "gui/app/skins.h"

namespace ambrelo::gui {
namespace {

QRadioButton* option(QWidget* panel, const QString& text, const QRect& place)
{
    auto* button = new QRadioButton(text, panel);
    // Keep the place; widen only if the text would otherwise be cut.
    button->setGeometry(place.x(), place.y(), qMax(place.width(), button->sizeHint().width()),
                        place.height());
    return button;
}

}  // namespace

frm_Premiere::frm_Premiere(app::AppState& state, QWidget* parent) : QDialog(parent), m_state(state)
{
    setObjectName(QStringLiteral("frm_Premiere"));
    setWindowTitle(QStringLiteral("                                 Première utilisation"));
    setupSmallDialog(*this, QSize(411, 303), QColor(192, 192, 192));
    QFrame* panel = addPanel(*this, QRect(0, 0, 414, 257));

    Option1 = option(panel,
                     QStringLiteral("Boîte d'envoi de l'ambrelo :\nLes photos sont transférées automatiquement."),
                     QRect(40, 40, 281, 49));
    Option2 = option(panel,
                     QStringLiteral("Autre logiciel de messagerie :\nRécuperez vos photos dans le dossier Ambrelo_Web."),
                     QRect(40, 96, 297, 41));
    lblInfo = new QLabel(QStringLiteral("Retrouvez ces options en activant l'icône :"), panel);
    // The label is at least 201 pixels wide and grows when its text needs more; the icon then
    // moves to 8 pixels past the label's right edge, never further left than 272.
    lblInfo->setGeometry(56, 200, qMax(201, lblInfo->sizeHint().width()), 25);
    Image1 = new QLabel(panel);
    Image1->setGeometry(272, 176, 48, 48);
    Image1->setPixmap(programIcon().pixmap(48, 48));
    // The icon sits to the right of a label that may have grown.
    Image1->move(qMax(272, lblInfo->geometry().right() + 8), 176);

    cmdFermer = new QPushButton(QStringLiteral("Fermer"), this);
    cmdFermer->setGeometry(168, 272, 81, 20);
    cmdFermer->setDefault(true);
    connect(cmdFermer, &QPushButton::clicked, this, &QDialog::accept);

    // These are set before the toggled connections exist, so the initial state is not written
    // back.
    Option2->setChecked(m_state.IsNotMyMail);
    Option1->setChecked(!m_state.IsNotMyMail);
    // Each switch fires both handlers, one with on and the other with off, and both give the same
    // IsNotMyMail.
    connect(Option1, &QRadioButton::toggled, this, [this](bool on) { m_state.IsNotMyMail = !on; });
    connect(Option2, &QRadioButton::toggled, this, [this](bool on) { m_state.IsNotMyMail = on; });
    m_state.IsFirstUse = false;
}

}  // namespace ambrelo::gui
