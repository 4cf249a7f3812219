/*
 * Turns the server field into an SmtpEndpoint. It trims spaces, then splits host and port, with or
 * without IPv6 brackets. It accepts only a fixed set of host characters and requires a port in
 * 1..65535. From the result it derives implicit TLS, loopback and the libcurl URL. Each rejection
 * is a kErrorBadServer error that quotes the field as typed.
 */
#include "core/mail/smtp_endpoint.h"

#include <charconv>

#include "core/app/paths.h"
#include "core/mail/mime_builder.h"

namespace ambrelo::mail {

namespace {

bool isHostNameChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
           c == '-' || c == '_';
}

bool isV6Char(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F') || c == ':' ||
           c == '.';
}

bool isLoopback(const std::string& host, bool v6) {
    if (v6) return host == "::1";
    const std::string lower = app::lowerAscii(host);
    if (lower == "localhost" || lower == "localhost.") return true;
    // 127.0.0.0/8 written as a dotted address.
    if (lower.rfind("127.", 0) != 0) return false;
    int dots = 0;
    for (char c : lower) {
        if (c == '.') ++dots;
        else if (c < '0' || c > '9') return false;
    }
    return dots == 3;
}

Error badServer(const std::string& server) {
    // The status text is one line: a typed line break must not split it.
    return makeError(kErrorBadServer, "Nom de serveur invalide : " + headerSafe(server));
}

}  // namespace

Result<SmtpEndpoint> parseSmtpServer(const std::string& server, int defaultPort) {
    SmtpEndpoint endpoint;
    endpoint.port = defaultPort;
    std::string rest = server;
    while (!rest.empty() && rest.back() == ' ') rest.pop_back();
    while (!rest.empty() && rest.front() == ' ') rest.erase(rest.begin());

    bool v6 = false;
    std::string portText;
    if (!rest.empty() && rest.front() == '[') {
        const std::size_t close = rest.find(']');
        if (close == std::string::npos) return badServer(server);
        endpoint.host = rest.substr(1, close - 1);
        const std::string after = rest.substr(close + 1);
        if (!after.empty()) {
            if (after.front() != ':') return badServer(server);
            portText = after.substr(1);
        }
        v6 = true;
    } else {
        const std::size_t colon = rest.find(':');
        endpoint.host = rest.substr(0, colon);
        if (colon != std::string::npos) portText = rest.substr(colon + 1);
    }
    if (endpoint.host.empty()) return badServer(server);
    for (char c : endpoint.host) {
        if (v6 ? !isV6Char(c) : !isHostNameChar(c)) return badServer(server);
    }
    // For a plain host, a colon with nothing after it still reaches this branch, so "relay:" fails
    // on the empty number instead of falling back to defaultPort.
    if (!portText.empty() || (rest.find(':') != std::string::npos && !v6)) {
        int port = 0;
        const auto [end, ec] = std::from_chars(portText.data(), portText.data() + portText.size(), port);
        // from_chars must consume the whole text, so "25x" is rejected, and so are 0 and 65536.
        if (ec != std::errc() || end != portText.data() + portText.size() || port < 1 || port > 65535) {
            return badServer(server);
        }
        endpoint.port = port;
    }
    endpoint.implicitTls = endpoint.port == 465;
    endpoint.loopback = isLoopback(endpoint.host, v6);
    const std::string hostPart = v6 ? "[" + endpoint.host + "]" : endpoint.host;
    endpoint.url = std::string(endpoint.implicitTls ? "smtps://" : "smtp://") + hostPart + ":" +
                   std::to_string(endpoint.port);
    return endpoint;
}

}  // namespace ambrelo::mail
