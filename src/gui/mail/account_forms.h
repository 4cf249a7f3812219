#pragma once

#include <QPointer>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/app/app_state.h"
#include "core/mail/account_settings.h"
#include "core/mail/keyring_worker.h"
#include "core/mail/mail_account.h"
#include "core/registry/c_registry_key.h"
#include "core/registry/registry_backend.h"
#include "gui/mail/ui_dispatcher.h"

class QWidget;

namespace ambrelo::gui {

class frmOptions;

// The account dialog for the whole run, with what stands behind it: the
// system's mail accounts, the settings model and the keyring. The keyring
// is never asked on the user-interface thread, and only when the password is
// needed: when the dialog shows or a send fetches the account.
// User-interface thread only.
class AccountForms {
public:
    // The system's registry (read when the settings load) and keyring.
    AccountForms();
    // Tests bring their own registry and keyring.
    AccountForms(std::unique_ptr<registry::RegistryBackend> registry, std::shared_ptr<mail::SecretStore> secrets);
    ~AccountForms();
    AccountForms(const AccountForms&) = delete;
    AccountForms& operator=(const AccountForms&) = delete;

    // At the end of the widget's slide-in: the dialog is made, hidden, and
    // filled from the mail accounts and the settings file; the widget's
    // flags are read too.
    void load(app::AppState& state);
    // Hides and deletes the dialog, when the widget unloads.
    void unload();

    frmOptions* dialog() const;
    // The state the settings were loaded for (the program's own before that).
    app::AppState& state() const;

    // The account as the dialog's fields hold it; a password left empty is
    // looked up in the keyring first. `ready` runs on the user-interface
    // thread, at once when nothing needs asking.
    void fetchAccount(std::function<void(const mail::MailAccount&)> ready);
    mail::MailAccount currentAccount() const;
    // Shows the dialog above `owner`: modal (waits for it to close) or not.
    void showAccountDialog(QWidget* owner, bool modal);
    // Section "Options", key "TrustedCertificates": a PEM file, or empty.
    std::string trustedCertificates() const;

    // A keyring call has been asked for and not answered yet.
    bool keyringBusy() const { return m_keyring.pending() != 0; }

private:
    void recall();
    void answerWaiting();
    void keepPassword();
    void tellRunOnly();
    void tellLeftInFile();
    bool needsLookup() const;

    std::unique_ptr<registry::RegistryBackend> m_backend;
    std::unique_ptr<registry::cRegistryKey> m_registry;
    std::shared_ptr<mail::SecretStore> m_secrets;
    // The worker after the dispatcher it posts to: it goes first.
    UiDispatcher m_dispatcher;
    mail::KeyringWorker m_keyring;
    std::unique_ptr<mail::AccountSettings> m_account;
    QPointer<frmOptions> m_dialog;
    QPointer<QWidget> m_owner;
    app::AppState* m_state = nullptr;
    std::vector<std::function<void(const mail::MailAccount&)>> m_waiting;
    bool m_lookupRunning = false;
    bool m_toldRunOnly = false;
};

}  // namespace ambrelo::gui
