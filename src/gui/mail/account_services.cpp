/*
 * Builds the send box's service table from lambdas that each hold a shared pointer to the same
 * AccountForms, which stays alive as long as any copy of the table does. Each call goes straight
 * through, and the address book opens over the forms' current state.
 */
#include "gui/mail/account_services.h"

#include "gui/addressbook/frm_carnet.h"
#include "gui/mail/account_forms.h"

namespace ambrelo::gui {

SendBoxServices accountAndBookServices(std::shared_ptr<AccountForms> forms)
{
    SendBoxServices services;
    services.fetchAccount = [forms](std::function<void(const mail::MailAccount&)> ready) {
        forms->fetchAccount(std::move(ready));
    };
    services.currentAccount = [forms] { return forms->currentAccount(); };
    services.showAccountDialog = [forms](QWidget* owner, bool modal) { forms->showAccountDialog(owner, modal); };
    services.showAddressBook = [forms](QWidget* owner) { return frmCarnet::Show(forms->state(), owner); };
    services.trustedCertificates = [forms] { return forms->trustedCertificates(); };
    return services;
}

}  // namespace ambrelo::gui
