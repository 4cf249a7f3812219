#pragma once

#include <functional>
#include <string>

#include "core/mail/mail_account.h"

class QWidget;

namespace ambrelo::gui {

// What the send box asks of the account dialog and the address book window.
// The program fills them when it builds its forms; tests put recorders in
// their place. A member left empty makes the send box skip that step. Every
// member is called on the user-interface thread.
struct SendBoxServices {
    // The account as the settings dialog holds it now, typed or confirmed.
    // The stored password is looked up in the keyring off the user-interface
    // thread when it is not known yet; `ready` then runs later, on the
    // user-interface thread. It may run before fetchAccount returns.
    std::function<void(std::function<void(const mail::MailAccount&)> ready)> fetchAccount;

    // The dialog's fields right now, without asking the keyring: a later
    // mail of a split send reads the account again through this.
    std::function<mail::MailAccount()> currentAccount;

    // Shows the account dialog "Configurer" above `owner`: modal for the
    // command, modeless after a send refused for an empty field.
    std::function<void(QWidget* owner, bool modal)> showAccountDialog;

    // Shows the address book window modal beside `owner`, for the Cc field
    // when the state's CarnetForBcc is set, else for the To field. True when
    // it was closed with "Fermer": its picks are then in TabMailTo or
    // TabMailBcc, for the send box's AfficherTo.
    std::function<bool(QWidget* owner)> showAddressBook;

    // A PEM file of certificates to trust for the SMTP server instead of the
    // system's ones; empty for the system's. Verification always stays on.
    std::function<std::string()> trustedCertificates;
};

}  // namespace ambrelo::gui
