#pragma once

#include <QDialog>

#include "core/mail/mail_account.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace ambrelo::mail {
class AccountSettings;
}
namespace ambrelo::registry {
class cRegistryKey;
}

namespace ambrelo::gui {

// "Configuration de la boîte d'envoi de la messagerie": the SMTP account.
// Loaded hidden at start and kept for the whole run; what is typed stays in
// the fields for the run even when the dialog is closed with "Fermer", and
// the send reads the fields as they stand. The dialog knows nothing of the
// keyring: it says when it is shown and when "OK" saved, and its owner asks
// the keyring off the user-interface thread.
class frmOptions : public QDialog {
    Q_OBJECT
public:
    frmOptions(mail::AccountSettings& account, registry::cRegistryKey& registry, QWidget* parent = nullptr);

    // The model's server list and fields into the controls.
    void showFields();
    // Only the password, leaving whatever else is being typed alone.
    void showPassword();
    // Says in the empty password field that the keyring is being asked.
    void setPasswordPending(bool pending);
    // The controls' texts into the model, as typed.
    void collectFields();
    // The fields as they stand now.
    mail::MailAccount typedFields() const;

    QComboBox* cmbServer = nullptr;
    QLabel* lblHint = nullptr;
    QLineEdit* txtUsername = nullptr;
    QLineEdit* txtPassword = nullptr;
    QLineEdit* txtfromname = nullptr;
    QLineEdit* txtfromaddress = nullptr;
    QPushButton* cmdOK = nullptr;
    QPushButton* cmdCancel = nullptr;

signals:
    void shown();
    // "OK" wrote the fields to the file; the password is the owner's to keep.
    void saved(bool fileWritten);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void buildControls();
    void showTexts();
    void cmdOK_Click();
    void cmbServer_Click(int index);

    mail::AccountSettings& m_account;
    registry::cRegistryKey& m_registry;
};

}  // namespace ambrelo::gui
