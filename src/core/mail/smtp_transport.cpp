#include "core/mail/smtp_transport.h"

#include <curl/curl.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <mutex>
#include <string_view>
#include <utility>

#include "core/mail/mime_builder.h"

namespace ambrelo::mail {

namespace {

void initCurl() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

using Clock = std::chrono::steady_clock;

struct Transfer {
    const SmtpDelivery* delivery;
    const SmtpProgress* progress;
    std::uint64_t read = 0;
    bool cancelled = false;
    bool sourceFailed = false;
    bool timedOut = false;

    // What the watchdog knows of the dialogue. A reply is awaited from the
    // start: the server speaks first.
    Clock::time_point lastLife = Clock::now();
    std::uint64_t lastSent = 0;
    bool awaitingReply = true;
    bool dataDone = false;
    Clock::time_point dataDoneAt{};
    int finalCode = 0;  // the reply to the final "."
    Clock::time_point finalAt{};

    // To explain a failure: the verb of the last command and the server's
    // last complete reply, its lines cleaned of control characters.
    std::string lastCommand{};
    std::string replyLines{};
    std::string lastReply{};
};

// 250 is the one reply by which a server takes a mail.
bool delivered(const Transfer& t) { return t.finalCode == 250; }

std::size_t readMail(char* buffer, std::size_t size, std::size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    ssize_t n = 0;
    do {
        n = ::read(t->delivery->fd, buffer, size * count);
    } while (n < 0 && errno == EINTR);
    const bool complete = n == 0 && t->read == t->delivery->size &&
                          (!t->delivery->sourceComplete || t->delivery->sourceComplete());
    if (n > 0) t->read += static_cast<std::uint64_t>(n);
    // Ending the data early would send a cut mail as if it were whole: abort
    // the transaction instead, and the server drops what it got.
    if (n < 0 || (n == 0 && !complete) || t->read > t->delivery->size) {
        t->sourceFailed = true;
        return CURL_READFUNC_ABORT;
    }
    if (n == 0 && !t->dataDone) {
        t->dataDone = true;
        t->dataDoneAt = Clock::now();
        if (t->delivery->dataComplete) t->delivery->dataComplete();
    }
    return static_cast<std::size_t>(n);
}

// libcurl's own limits cannot tell the wait for the final reply from the
// other waits (its low-speed check runs through it), so each phase is timed
// here instead, from what the dialogue shows.
bool stalled(const Transfer& t, Clock::time_point now) {
    const SmtpLimits& limits = t.delivery->limits;
    if (t.finalCode != 0) return now - t.finalAt > limits.quit;
    if (t.dataDone) return now - t.dataDoneAt > limits.finalReply;
    return now - t.lastLife > (t.awaitingReply ? limits.reply : limits.stall);
}

int onProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t ulnow) {
    auto* t = static_cast<Transfer*>(user);
    const auto now = Clock::now();
    const auto sent = static_cast<std::uint64_t>(ulnow);
    if (sent != t->lastSent) {
        t->lastSent = sent;
        t->lastLife = now;
    }
    if (!(*t->progress)(sent, t->delivery->size)) {
        t->cancelled = true;
        return 1;
    }
    if (stalled(*t, now)) {
        t->timedOut = true;
        return 1;
    }
    return 0;
}

// A reply line: "250 OK" ends a reply, "250-SIZE" announces more lines.
void noteReplyLine(Transfer& t, const char* data, std::size_t size) {
    std::string line(data, size);
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
    // A hostile server may send anything: keep a bounded, one-line excerpt.
    if (t.replyLines.size() < 300) {
        t.replyLines += (t.replyLines.empty() ? "" : " / ") + headerSafe(line.substr(0, 200));
    }
    if (size >= 4 && data[3] == '-') return;
    t.lastReply = std::exchange(t.replyLines, std::string());
    t.awaitingReply = false;
    if (t.dataDone && t.finalCode == 0) {
        const bool numbered = size >= 3 && std::isdigit(static_cast<unsigned char>(data[0])) &&
                              std::isdigit(static_cast<unsigned char>(data[1])) &&
                              std::isdigit(static_cast<unsigned char>(data[2]));
        t.finalCode = numbered ? (data[0] - '0') * 100 + (data[1] - '0') * 10 + (data[2] - '0') : -1;
        t.finalAt = Clock::now();
    }
}

// The verb of a command line, for known verbs only: the rest of an AUTH
// line is a secret and is never kept.
std::string commandVerb(const char* data, std::size_t size) {
    static const char* const kVerbs[] = {"EHLO", "HELO", "STARTTLS", "AUTH",
                                         "MAIL", "RCPT", "DATA",     "QUIT"};
    const std::string_view line(data, size);
    for (const char* verb : kVerbs) {
        const std::size_t n = std::strlen(verb);
        const bool ends = line.size() == n || line[n] == ' ' || line[n] == '\r';
        if (line.size() >= n && line.substr(0, n) == verb && ends) return verb;
    }
    return {};
}

// Sees every command and reply line (never kept: AUTH lines hold secrets).
int onDebug(CURL*, curl_infotype type, char* data, std::size_t size, void* user) {
    auto* t = static_cast<Transfer*>(user);
    switch (type) {
        case CURLINFO_HEADER_OUT:
            t->lastCommand = commandVerb(data, size);
            t->awaitingReply = true;
            t->lastLife = Clock::now();
            break;
        case CURLINFO_HEADER_IN:
            t->lastLife = Clock::now();
            noteReplyLine(*t, data, size);
            break;
        case CURLINFO_SSL_DATA_IN:
        case CURLINFO_SSL_DATA_OUT: t->lastLife = Clock::now(); break;
        default: break;
    }
    return 0;
}

curl_socket_t openSocket(void* user, curlsocktype purpose, curl_sockaddr* address) {
    if (purpose != CURLSOCKTYPE_IPCXN) return CURL_SOCKET_BAD;
    const int fd = static_cast<SmtpInterrupt*>(user)->openSocket(address->family, address->socktype,
                                                                 address->protocol);
    return fd < 0 ? CURL_SOCKET_BAD : fd;
}

int closeSocket(void* user, curl_socket_t fd) { return static_cast<SmtpInterrupt*>(user)->closeSocket(fd); }

long wholeSeconds(std::chrono::milliseconds ms) {
    return static_cast<long>(std::chrono::ceil<std::chrono::seconds>(ms).count());
}

std::string describe(CURLcode code) {
    switch (code) {
        case CURLE_LOGIN_DENIED: return "Identifiant ou mot de passe refusé par le serveur";
        case CURLE_COULDNT_RESOLVE_HOST: return "Serveur introuvable";
        case CURLE_COULDNT_CONNECT: return "Connexion au serveur impossible";
        case CURLE_USE_SSL_FAILED:
            return "Le serveur ne propose pas de connexion chiffrée : le mot de passe n'est pas "
                   "envoyé en clair";
        case CURLE_PEER_FAILED_VERIFICATION: return "Le certificat du serveur n'est pas valide";
        case CURLE_SSL_CONNECT_ERROR: return "Échec de la connexion chiffrée";
        case CURLE_OPERATION_TIMEDOUT: return "Le serveur ne répond pas";
        case CURLE_SEND_ERROR:
        case CURLE_RECV_ERROR: return "Le serveur a refusé le courrier ou coupé la connexion";
        default: return "Échec de l'envoi";
    }
}

// Owns the easy handle and the recipient list.
class CurlHandle {
public:
    CurlHandle() : m_curl(curl_easy_init()) {}
    ~CurlHandle() {
        if (m_recipients) curl_slist_free_all(m_recipients);
        if (m_curl) curl_easy_cleanup(m_curl);
    }
    CurlHandle(const CurlHandle&) = delete;
    CurlHandle& operator=(const CurlHandle&) = delete;
    CURL* get() const { return m_curl; }
    void setRecipients(const std::vector<std::string>& list) {
        for (const std::string& r : list) m_recipients = curl_slist_append(m_recipients, ("<" + r + ">").c_str());
        curl_easy_setopt(m_curl, CURLOPT_MAIL_RCPT, m_recipients);
    }

private:
    CURL* m_curl;
    curl_slist* m_recipients = nullptr;
};

void configure(CURL* curl, const SmtpDelivery& d, Transfer& transfer, SmtpInterrupt& interrupt,
               char* errorBuffer) {
    curl_easy_setopt(curl, CURLOPT_URL, d.endpoint.url.c_str());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "smtp,smtps");
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errorBuffer);
    // Outside this machine the connection must be encrypted before AUTH.
    curl_easy_setopt(curl, CURLOPT_USE_SSL,
                     static_cast<long>(d.endpoint.loopback ? CURLUSESSL_TRY : CURLUSESSL_ALL));
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!d.caFile.empty()) curl_easy_setopt(curl, CURLOPT_CAINFO, d.caFile.c_str());
    if (!d.user.empty()) {
        curl_easy_setopt(curl, CURLOPT_USERNAME, d.user.c_str());
        curl_easy_setopt(curl, CURLOPT_PASSWORD, d.password.c_str());
    }
    curl_easy_setopt(curl, CURLOPT_MAIL_FROM, ("<" + d.from + ">").c_str());
    curl_easy_setopt(curl, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(curl, CURLOPT_READFUNCTION, readMail);
    curl_easy_setopt(curl, CURLOPT_READDATA, &transfer);
    // No CURLOPT_INFILESIZE: libcurl would stop reading at that size and
    // send a mail that ran long cut short. It reads to the end instead, and
    // readMail checks the length.
    curl_easy_setopt(curl, CURLOPT_UPLOAD_BUFFERSIZE, 512L * 1024L);
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, onProgress);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &transfer);
    // The phases are timed by onProgress; libcurl's reply limit only backs
    // it up, so it must not be the shorter one.
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(d.limits.connect.count()));
    curl_easy_setopt(curl, CURLOPT_SERVER_RESPONSE_TIMEOUT,
                     wholeSeconds(std::max(d.limits.reply, d.limits.finalReply)) + 1);
    curl_easy_setopt(curl, CURLOPT_VERBOSE, 1L);
    curl_easy_setopt(curl, CURLOPT_DEBUGFUNCTION, onDebug);
    curl_easy_setopt(curl, CURLOPT_DEBUGDATA, &transfer);
    // Sockets that another thread can cut, and QUIT said on this handle,
    // within its limits, rather than by libcurl's cache when the handle goes,
    // where it waits two minutes for a silent server with no way to stop it.
    curl_easy_setopt(curl, CURLOPT_OPENSOCKETFUNCTION, openSocket);
    curl_easy_setopt(curl, CURLOPT_OPENSOCKETDATA, &interrupt);
    curl_easy_setopt(curl, CURLOPT_CLOSESOCKETFUNCTION, closeSocket);
    curl_easy_setopt(curl, CURLOPT_CLOSESOCKETDATA, &interrupt);
    curl_easy_setopt(curl, CURLOPT_FORBID_REUSE, 1L);
    // A name lookup that hangs is left behind rather than waited for.
    curl_easy_setopt(curl, CURLOPT_QUICK_EXIT, 1L);
}

}  // namespace

Result<void> deliverMail(const SmtpDelivery& d, const SmtpProgress& progress) {
    initCurl();
    // Declared before the handle: its callbacks may run until it goes.
    SmtpInterrupt ownInterrupt;
    SmtpInterrupt& interrupt = d.interrupt ? *d.interrupt : ownInterrupt;
    Transfer transfer{&d, &progress};
    char errorBuffer[CURL_ERROR_SIZE] = {};
    CurlHandle handle;
    if (!handle.get()) return makeError(CURLE_FAILED_INIT, describe(CURLE_FAILED_INIT));
    configure(handle.get(), d, transfer, interrupt, errorBuffer);
    // Addresses were checked before they came here: no space, no bracket,
    // no line break can reach the SMTP commands.
    handle.setRecipients(d.recipients);

    const CURLcode code = curl_easy_perform(handle.get());
    // Once the server has taken the mail, what QUIT meets changes nothing.
    if (code == CURLE_OK || delivered(transfer)) return {};
    if (transfer.cancelled || interrupt.interrupted()) return makeError(kErrorCancelled, "Annulé");
    if (transfer.timedOut) return makeError(CURLE_OPERATION_TIMEDOUT, describe(CURLE_OPERATION_TIMEDOUT));
    if (transfer.sourceFailed) {
        return makeError(kErrorSource, "Un fichier joint n'a pas pu être lu en entier : courrier non envoyé");
    }

    long reply = 0;
    curl_easy_getinfo(handle.get(), CURLINFO_RESPONSE_CODE, &reply);
    std::string text = describe(code);
    // libcurl refuses a reply followed by lines nobody asked for; after
    // STARTTLS that is how commands slipped in before the encryption look.
    if (code == CURLE_WEIRD_SERVER_REPLY && transfer.lastCommand == "STARTTLS") {
        text = "Le serveur a ajouté des lignes inattendues à sa réponse à STARTTLS : connexion abandonnée "
               "avant tout envoi";
    } else if (code == CURLE_WEIRD_SERVER_REPLY && !transfer.lastCommand.empty()) {
        text = "Réponse inattendue du serveur à " + transfer.lastCommand;
    }
    if (code == CURLE_WEIRD_SERVER_REPLY && !transfer.lastReply.empty()) {
        text += " (réponse : " + transfer.lastReply + ")";
    }
    if (errorBuffer[0] != '\0') text += " (" + std::string(errorBuffer) + ")";
    return makeError(reply >= 400 ? static_cast<int>(reply) : static_cast<int>(code), text);
}

}  // namespace ambrelo::mail
