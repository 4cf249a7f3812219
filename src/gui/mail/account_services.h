#pragma once

#include <memory>

#include "gui/mail/send_box_services.h"

namespace ambrelo::gui {

class AccountForms;

// What the send box asks of the account dialog and the address book, served
// by the program's own forms.
SendBoxServices accountAndBookServices(std::shared_ptr<AccountForms> forms);

}  // namespace ambrelo::gui
