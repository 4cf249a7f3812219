#pragma once

#include <QString>
#include <memory>
#include <string>

#include "core/app/app_state.h"
#include "core/mail/secret_store.h"
#include "gui/mail/account_forms.h"
#include "gui_test_support.h"

namespace ambrelo::gui::test {

// The two SMTP accounts of the Thunderbird profile in the registry tests'
// data: "smtp.laposte.example:587" (zoe.dupre) then "smtp.example.org:465".
std::string thunderbirdFixture();

// The account dialog over temporary data folders, the Thunderbird fixture
// and a keyring of the test's choosing; `start` plays a program start.
struct AccountFixture {
    explicit AccountFixture(std::shared_ptr<mail::SecretStore> keyring);

    void start();
    std::string ini() const;
    frmOptions& dialog() const { return *forms->dialog(); }

    DataFolders folders;
    app::AppState state;
    std::shared_ptr<mail::SecretStore> secrets;
    std::unique_ptr<AccountForms> forms;
};

// Types `text` into a field as a user would, replacing what it held.
// Letters outside ASCII arrive as a keyboard layout sends them: as text.
void retype(QWidget& field, const QString& text);
void typeText(QWidget* field, const QString& text);

}  // namespace ambrelo::gui::test
