/*
 * Builds the SMTP account dialog and keeps its controls in step with the account settings.
 * showFields fills the server list and then showTexts copies the current fields into the controls;
 * collectFields copies the typed texts back through typedFields. Picking a server saves what is
 * typed, switches the account through the registry key, and refreshes only the texts. OK saves and
 * writes the fields, closes the dialog, and then emits saved with the write result.
 */
#include "gui/mail/frm_options.h"

#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QProxyStyle>
#include <QStyle>
#include <QVBoxLayout>

#include "core/mail/account_settings.h"
#include "gui/app/dialog_look.h"
#include "gui/mail/dark_style.h"

namespace ambrelo::gui {
namespace {

// The leading spaces stay in the window title; the accessible name set from it trims them.
const QString kCaption = QStringLiteral("         Configuration de la boîte d'envoi de la messagerie");
const QSize kDesignSize(410, 353);

// QString::fromStdString reads the model's texts as UTF-8.
QString fromStd(const std::string& text) { return QString::fromStdString(text); }

// The field has no parent yet: it gets the dialog as parent once the grid holding it sits in the
// dialog's layout.
QLineEdit* textBox(const char* name, const QString& accessibleName)
{
    auto* box = new QLineEdit;
    box->setObjectName(QString::fromLatin1(name));
    box->setAccessibleName(accessibleName);
    return box;
}

// Takes the desktop theme's icon when there is one, otherwise the style's standard icon. The fixed
// 24-pixel label gives every row's icon column the same width.
QLabel* icon(QStyle::StandardPixmap fallback, const char* themeName, const QStyle& style)
{
    auto* label = new QLabel;
    const QIcon picture = QIcon::fromTheme(QString::fromLatin1(themeName), style.standardIcon(fallback));
    label->setPixmap(picture.pixmap(20, 20));
    label->setFixedSize(24, 24);
    return label;
}

// The dark look, with a star for every character of a password.
class StarMaskStyle : public QProxyStyle {
public:
    // Everything but the password character comes from the Fusion style unchanged.
    StarMaskStyle() : QProxyStyle(QStringLiteral("Fusion")) {}

    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* data) const override
    {
        if (hint == SH_LineEdit_PasswordCharacter) {
            return '*';
        }
        return QProxyStyle::styleHint(hint, option, widget, data);
    }
};

// Two of these rules, stretched, frame the "Expéditeur :" heading.
QFrame* greyLine()
{
    auto* line = new QFrame;
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    return line;
}

}  // namespace

// The order matters: the controls must exist before the style is applied and the password field is
// given its own style. The size is read from sizeHint only once the layout is built.
frmOptions::frmOptions(mail::AccountSettings& account, registry::cRegistryKey& registry, QWidget* parent)
    : QDialog(parent), m_account(account), m_registry(registry)
{
    setObjectName(QStringLiteral("frmOptions"));
    setWindowTitle(kCaption);
    setAccessibleName(kCaption.trimmed());
    buildControls();
    applyDarkStyle(*this);
    // Made after the password field, so deleted after it with the dialog.
    auto* starMask = new StarMaskStyle;
    starMask->setParent(this);
    txtPassword->setStyle(starMask);
    // The design's size, grown only when larger fonts need it.
    setupSmallDialog(*this, kDesignSize.expandedTo(sizeHint()), palette().color(QPalette::Window));
    connect(cmdOK, &QPushButton::clicked, this, &frmOptions::cmdOK_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
    // A choice by the user only: filling the list at start selects nothing.
    connect(cmbServer, &QComboBox::activated, this, &frmOptions::cmbServer_Click);
}

void frmOptions::buildControls()
{
    cmbServer = new QComboBox;
    cmbServer->setObjectName(QStringLiteral("cmbServer"));
    // Editable so that a server missing from the list can be typed; NoInsert keeps a typed name
    // out of the list when Enter is pressed, so list indexes keep matching the settings' servers.
    cmbServer->setEditable(true);
    cmbServer->setInsertPolicy(QComboBox::NoInsert);
    cmbServer->setAccessibleName(QStringLiteral("SMTP Serveur:"));
    // The accessibility bus names an editable combo box by its text: its
    // typing field carries the label instead.
    cmbServer->lineEdit()->setAccessibleName(QStringLiteral("SMTP Serveur:"));
    lblHint = new QLabel(QStringLiteral("Exemple : smtp.orange.fr ou smtp.orange.fr:587"));
    lblHint->setObjectName(QStringLiteral("lblHint"));
    txtUsername = textBox("txtUsername", QStringLiteral("Identifiant :"));
    txtPassword = textBox("txtPassword", QStringLiteral("Mot de passe de messagerie :"));
    txtPassword->setEchoMode(QLineEdit::Password);
    txtfromname = textBox("txtfromname", QStringLiteral("Nom :"));
    txtfromaddress = textBox("txtfromaddress", QStringLiteral("Adresse mail :"));

    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(8);
    grid->setColumnStretch(2, 1);
    // Puts an optional icon in column 0, the caption in column 1 and the field in column 2, the
    // only column that stretches. The label's buddy lets its mnemonic and accessibility point at
    // the field.
    auto addRow = [grid, this](int row, QLabel* picture, const QString& caption, QWidget* field) {
        if (picture) {
            grid->addWidget(picture, row, 0);
        }
        auto* label = new QLabel(caption);
        label->setBuddy(field);
        grid->addWidget(label, row, 1);
        grid->addWidget(field, row, 2);
    };
    const QStyle& look = *style();
    addRow(0, icon(QStyle::SP_DriveNetIcon, "network-server", look), QStringLiteral("SMTP Serveur:"), cmbServer);
    // Under the server field, free to reach left under its label.
    lblHint->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    grid->addWidget(lblHint, 1, 1, 1, 2);
    addRow(2, icon(QStyle::SP_DirHomeIcon, "avatar-default", look), QStringLiteral("Identifiant :"), txtUsername);
    addRow(3, icon(QStyle::SP_FileDialogInfoView, "dialog-password", look),
           QStringLiteral("Mot de passe de messagerie :"), txtPassword);

    auto* heading = new QHBoxLayout;
    heading->addWidget(greyLine(), 1);
    heading->addWidget(new QLabel(QStringLiteral("Expéditeur :")));
    heading->addWidget(greyLine(), 1);
    // The heading spans all three columns, with a rule stretching on each side of its caption.
    grid->addLayout(heading, 4, 0, 1, 3);
    addRow(5, nullptr, QStringLiteral("Nom :"), txtfromname);
    addRow(6, nullptr, QStringLiteral("Adresse mail :"), txtfromaddress);
    grid->setRowMinimumHeight(4, 36);
    // Wide enough for a usual server name or address to show whole.
    grid->setColumnMinimumWidth(2, fontMetrics().averageCharWidth() * 32);

    cmdOK = new QPushButton(QStringLiteral("OK"));
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    // Enter in any field presses OK.
    cmdOK->setDefault(true);
    // "Fermer" rejects without writing, but the dialog is only hidden, so the typed texts stay in
    // the fields.
    cmdCancel = new QPushButton(QStringLiteral("Fermer"));
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(cmdOK);
    buttons->addSpacing(24);
    buttons->addWidget(cmdCancel);
    buttons->addStretch(1);

    // Giving the layout the dialog as parent reparents every widget built above.
    auto* page = new QVBoxLayout(this);
    page->setContentsMargins(16, 20, 16, 14);
    page->addLayout(grid);
    page->addStretch(1);
    page->addLayout(buttons);

    // Tab order is the order of the fields on screen.
    setTabOrder(cmbServer, txtUsername);
    setTabOrder(txtUsername, txtPassword);
    setTabOrder(txtPassword, txtfromname);
    setTabOrder(txtfromname, txtfromaddress);
    setTabOrder(txtfromaddress, cmdOK);
    setTabOrder(cmdOK, cmdCancel);
}

void frmOptions::showFields()
{
    cmbServer->clear();
    for (const std::string& server : m_account.servers()) {
        cmbServer->addItem(fromStd(server));
    }
    // The typed server shows even when the list does not hold it.
    cmbServer->setCurrentIndex(-1);
    showTexts();
}

void frmOptions::showTexts()
{
    const mail::MailAccount& fields = m_account.fields();
    // Sets the typing field's text without choosing a list item.
    cmbServer->setEditText(fromStd(fields.cmbServer));
    txtUsername->setText(fromStd(fields.txtUsername));
    txtPassword->setText(fromStd(fields.txtPassword));
    txtfromname->setText(fromStd(fields.txtfromname));
    txtfromaddress->setText(fromStd(fields.txtfromaddress));
}

void frmOptions::showPassword() { txtPassword->setText(fromStd(m_account.fields().txtPassword)); }

void frmOptions::setPasswordPending(bool pending)
{
    // The placeholder shows only while the field is empty; false removes it.
    txtPassword->setPlaceholderText(pending ? QStringLiteral("Lecture du trousseau…") : QString());
}

mail::MailAccount frmOptions::typedFields() const
{
    // For an editable combo box, currentText is the typed text, which may not be in the list.
    return mail::MailAccount{cmbServer->currentText().toStdString(), txtUsername->text().toStdString(),
                             txtPassword->text().toStdString(), txtfromname->text().toStdString(),
                             txtfromaddress->text().toStdString()};
}

// Replaces the model's whole field set, so it runs before every write and server switch.
void frmOptions::collectFields() { m_account.fields() = typedFields(); }

void frmOptions::showEvent(QShowEvent* event)
{
    // The base class runs first so that the dialog is shown before the server field takes focus
    // and the owner hears shown.
    QDialog::showEvent(event);
    cmbServer->setFocus();
    emit shown();
}

void frmOptions::cmdOK_Click()
{
    collectFields();
    // The write result is kept so it can be reported after the dialog closes.
    const bool written = m_account.writeFields();
    // Closed first: what the owner says next must not sit behind a modal dialog.
    accept();
    emit saved(written);
}

void frmOptions::cmbServer_Click(int index)
{
    // Ignores -1. Any other index is the item's position as showFields filled the list, which is
    // the settings' server order.
    if (index < 0) {
        return;
    }
    collectFields();
    m_account.chooseServer(static_cast<std::size_t>(index), m_registry);
    // The list stays as it is: only the texts follow the chosen account.
    showTexts();
}

}  // namespace ambrelo::gui
