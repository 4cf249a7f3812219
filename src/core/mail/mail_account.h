#pragma once

#include <string>

namespace ambrelo::mail {

// The SMTP account as the account dialog holds it and the send reads it:
// server (may carry ":port"), user name, password, sender name and address.
struct MailAccount {
    std::string cmbServer;
    std::string txtUsername;
    std::string txtPassword;
    std::string txtfromname;
    std::string txtfromaddress;

    bool operator==(const MailAccount&) const = default;
};

}  // namespace ambrelo::mail
