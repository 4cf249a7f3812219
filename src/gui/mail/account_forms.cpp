/*
 * Owns the account dialog and the settings model behind it, and connects the dialog's fields to a
 * keyring worker whose answers come back through the dispatcher. load builds registry access, the
 * model and a hidden dialog, then wires the dialog's shown and saved signals to recall and
 * keepPassword. Callers that need the account go through fetchAccount. When the password field is
 * empty and the keyring is usable, their callbacks wait in m_waiting until the single running
 * lookup answers. m_state stays null until load, and each later load first deletes the previous
 * dialog.
 */
#include "gui/mail/account_forms.h"

#include <QMessageBox>
#include <QWindow>

#include "core/app/data_dirs.h"
#include "core/app/misc_ini.h"
#include "core/app/options.h"
#include "core/registry/system_registry.h"
#include "gui/app/app_title.h"
#include "gui/mail/frm_options.h"

namespace ambrelo::gui {
namespace {

const QString kRunOnlyNotice = QStringLiteral(
    "Aucun trousseau de clés n'est disponible : le mot de passe de messagerie sera gardé "
    "jusqu'à la fermeture du programme seulement. Il faudra le saisir de nouveau au prochain démarrage.");
const QString kLeftInFileNotice = QStringLiteral(
    "Le mot de passe de messagerie a été rangé dans le trousseau de clés, mais le fichier de réglages "
    "n'a pas pu être récrit : il contient encore ce mot de passe en clair.\n\n%1");

// Makes the owner's top-level window the dialog's transient parent, and does nothing when there is
// no owner or the owner's window has no native handle yet.
void setTransientOwner(QWidget& dialog, QWidget* owner)
{
    if (owner == nullptr || owner->window()->windowHandle() == nullptr) {
        return;
    }
    dialog.winId();  // makes the native window that carries the link
    if (QWindow* handle = dialog.windowHandle()) {
        handle->setTransientParent(owner->window()->windowHandle());
    }
}

}  // namespace

AccountForms::AccountForms() : AccountForms(nullptr, mail::makeSystemSecretStore()) {}

AccountForms::AccountForms(std::unique_ptr<registry::RegistryBackend> registry,
                           std::shared_ptr<mail::SecretStore> secrets)
    : m_backend(std::move(registry)), m_secrets(std::move(secrets)), m_keyring(m_secrets, m_dispatcher)
{
}

AccountForms::~AccountForms() { unload(); }

frmOptions* AccountForms::dialog() const { return m_dialog.data(); }

app::AppState& AccountForms::state() const { return m_state ? *m_state : app::AppState::instance(); }

void AccountForms::load(app::AppState& state)
{
    unload();  // the old dialog goes before the model it shows
    m_state = &state;
    // A backend given to the constructor is kept. Only the default constructor leaves it null, and
    // then the system one is made here, once.
    if (!m_backend) {
        m_backend = registry::makeSystemRegistry();
    }
    m_registry = std::make_unique<registry::cRegistryKey>(*m_backend);
    m_account = std::make_unique<mail::AccountSettings>(app::settingsFilePath(state), *m_secrets);
    // The dialog has no Qt parent: m_dialog follows its lifetime and unload deletes it by hand.
    auto* dialog = new frmOptions(*m_account, *m_registry);
    m_dialog = dialog;
    // The dialog is the context of both connections, so they are dropped when it is deleted and
    // never fire afterwards.
    QObject::connect(dialog, &frmOptions::shown, dialog, [this] { recall(); });
    QObject::connect(dialog, &frmOptions::saved, dialog, [this] { keepPassword(); });

    app::LoadOptions(state);
    m_account->load(*m_registry);
    dialog->showFields();
    if (m_account->plainPasswordInFile()) {
        // An older version kept the password in the file: move it to the
        // keyring, in the background.
        m_keyring.store(m_account->secretKey(), m_account->fields().txtPassword,
                        [this](const Result<void>& stored) {
                            // Only LeftInFile, where the keyring took the password but the file
                            // still holds it, leads to a warning; any other outcome is silent.
                            if (m_account->takeMigrationResult(stored) == mail::PasswordMigration::LeftInFile) {
                                tellLeftInFile();
                            }
                        });
    }
}

void AccountForms::unload()
{
    if (frmOptions* dialog = m_dialog.data()) {
        dialog->hide();
        delete dialog;
    }
}

bool AccountForms::needsLookup() const
{
    // A lookup is needed only when a model is loaded, the password field is empty and the keyring
    // is not known to be unavailable.
    return m_account && m_account->fields().txtPassword.empty() && !m_account->keyringUnavailable();
}

void AccountForms::fetchAccount(std::function<void(const mail::MailAccount&)> ready)
{
    frmOptions* dialog = m_dialog.data();
    if (dialog == nullptr) {
        ready(mail::MailAccount{});
        return;
    }
    dialog->collectFields();
    if (!needsLookup()) {
        ready(m_account->fields());
        return;
    }
    // The callback is queued before recall, so the answer of a lookup that is already running also
    // serves this caller.
    m_waiting.push_back(std::move(ready));
    recall();
}

mail::MailAccount AccountForms::currentAccount() const
{
    const frmOptions* dialog = m_dialog.data();
    return dialog ? dialog->typedFields() : mail::MailAccount{};
}

// One lookup at a time: a keyring that hangs gets one question, not one per
// click.
void AccountForms::recall()
{
    frmOptions* dialog = m_dialog.data();
    // A lookup already in flight will answer every waiting caller itself, so a second call simply
    // returns.
    if (m_lookupRunning || dialog == nullptr) {
        return;
    }
    dialog->collectFields();
    if (!needsLookup()) {
        answerWaiting();
        return;
    }
    m_lookupRunning = true;
    dialog->setPasswordPending(true);
    const mail::SecretKey key = m_account->secretKey();
    // The key is captured so the answer can be compared with the account that is selected when the
    // answer arrives.
    m_keyring.lookup(key, [this, key](const Result<std::optional<std::string>>& found) {
        m_lookupRunning = false;
        // unload may have deleted the dialog in the meantime; then the fields are left alone and
        // only the waiting callers are answered.
        if (frmOptions* shown = m_dialog.data()) {
            shown->setPasswordPending(false);
            shown->collectFields();
            // The model is given the key the lookup was made for, and the password field is
            // redrawn only when the model reports true.
            if (m_account->takeRecalledPassword(key, found)) {
                shown->showPassword();
            }
            // The user switched accounts while the keyring was thinking: a
            // send that waits deserves the new account's password.
            if (!m_waiting.empty() && key != m_account->secretKey() && needsLookup()) {
                recall();
                return;
            }
        }
        answerWaiting();
    });
}

void AccountForms::answerWaiting()
{
    const mail::MailAccount account = m_account ? m_account->fields() : mail::MailAccount{};
    // The list is swapped out before the calls, so a callback that fetches again queues on a fresh
    // list instead of the one being walked.
    for (auto& ready : std::exchange(m_waiting, {})) {
        ready(account);
    }
}

void AccountForms::keepPassword()
{
    const std::string password = m_account->fields().txtPassword;
    if (password.empty()) {
        return;
    }
    // With no keyring there is no store attempt; the user is told the password lasts for this run
    // only.
    if (m_account->keyringUnavailable()) {
        tellRunOnly();
        return;
    }
    m_keyring.store(m_account->secretKey(), password, [this](const Result<void>& stored) {
        if (m_account->takeStoreResult(stored) == mail::PasswordKeeping::RunOnly) {
            tellRunOnly();
        }
    });
}

void AccountForms::tellRunOnly()
{
    if (m_toldRunOnly) {
        return;
    }
    m_toldRunOnly = true;
    QMessageBox box(QMessageBox::Information, kAppTitle, kRunOnlyNotice, QMessageBox::Ok, m_owner);
    box.setObjectName(QStringLiteral("keyringNotice"));
    box.exec();
}

// The keyring holds the password but the file still shows it: the user must
// know, to erase it by hand or to save the account again.
void AccountForms::tellLeftInFile()
{
    const QString path = m_state ? QString::fromStdString(app::settingsFilePath(*m_state)) : QString();
    QMessageBox box(QMessageBox::Warning, kAppTitle, kLeftInFileNotice.arg(path), QMessageBox::Ok, m_owner);
    box.setObjectName(QStringLiteral("passwordLeftInFileNotice"));
    box.exec();
}

void AccountForms::showAccountDialog(QWidget* owner, bool modal)
{
    frmOptions* dialog = m_dialog.data();
    if (dialog == nullptr) {
        return;
    }
    m_owner = owner;
    // The dialog is hidden first so that exec can reopen it with application modality, even when
    // it was open as a modeless window.
    if (modal) {
        dialog->hide();
        dialog->setWindowModality(Qt::ApplicationModal);
        setTransientOwner(*dialog, owner);
        dialog->exec();
        return;
    }
    // A modeless dialog that is already open keeps its modality and its link to the owner, and is
    // only brought forward.
    if (!dialog->isVisible()) {
        dialog->setWindowModality(Qt::NonModal);
        setTransientOwner(*dialog, owner);
        dialog->show();
    }
    dialog->raise();
    dialog->activateWindow();
}

std::string AccountForms::trustedCertificates() const
{
    if (!m_state) {
        return {};
    }
    return app::ReadIni(app::settingsFilePath(*m_state), "Options", "TrustedCertificates");
}

}  // namespace ambrelo::gui
