#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace ambrelo::registry {

// An outgoing (SMTP) server of a Thunderbird profile with the identity that
// sends through it.
struct ThunderbirdSmtpAccount {
    std::string server;       // host, with ":port" unless the port is 25
    std::string userName;
    std::string displayName;  // of the first identity using this server
    std::string email;
};

// The SMTP servers of a profile's preferences in Thunderbird's own order
// ("mail.smtpservers"), each with its identity. Servers without a host
// name are left out.
std::vector<ThunderbirdSmtpAccount> smtpAccountsFromPrefs(const std::map<std::string, std::string>& prefs);

// The folder of the default profile under a Thunderbird folder
// (~/.thunderbird): the installation's default from profiles.ini, else the
// profile marked Default=1, else the first one. nullopt without profiles.ini.
std::optional<std::string> defaultProfileFolder(const std::string& thunderbirdFolder);

// The accounts of the default profile's prefs.js (read, never written);
// empty when there is no profile or no readable prefs.js.
std::vector<ThunderbirdSmtpAccount> readThunderbirdAccounts(const std::string& thunderbirdFolder);

}  // namespace ambrelo::registry
