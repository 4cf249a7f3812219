#pragma once

#include <string>

#include "core/result.h"

namespace ambrelo::mail {

inline constexpr int kErrorBadServer = 1004;

// Where a mail goes: the host as typed, the port, the URL libcurl opens, and
// whether the host is this machine (the only place a password may travel
// unencrypted to).
struct SmtpEndpoint {
    std::string host;
    int port = 25;
    bool implicitTls = false;  // port 465: TLS from the first byte
    bool loopback = false;
    std::string url;
};

// Parses the server field: "host", "host:port", "[v6]" or "[v6]:port"; a
// port in the field wins over `defaultPort`. Only host names and addresses
// are accepted: nothing typed there can change the URL's meaning.
Result<SmtpEndpoint> parseSmtpServer(const std::string& server, int defaultPort);

}  // namespace ambrelo::mail
