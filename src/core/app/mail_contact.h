#pragma once

#include <string>

namespace ambrelo::app {

// A contact picked in the address book: the name as the "Nom" column shows it
// and the mail address.
struct MailContact {
    std::string Name;
    std::string Mail;

    bool operator==(const MailContact&) const = default;
};

}  // namespace ambrelo::app
