#include "core/mail/smtp_transport.h"

#include <curl/curl.h>
#include <unistd.h>

#include <cerrno>
#include <mutex>

namespace ambrelo::mail {

namespace {

void initCurl() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

struct Transfer {
    const SmtpDelivery* delivery;
    const SmtpProgress* progress;
    std::uint64_t read = 0;
    bool cancelled = false;
    bool sourceFailed = false;
};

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
    return static_cast<std::size_t>(n);
}

int onProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t ulnow) {
    auto* t = static_cast<Transfer*>(user);
    if ((*t->progress)(static_cast<std::uint64_t>(ulnow), t->delivery->size)) return 0;
    t->cancelled = true;
    return 1;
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

void configure(CURL* curl, const SmtpDelivery& d, Transfer& transfer, char* errorBuffer) {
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
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, 30L);
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, 60L);
}

}  // namespace

Result<void> deliverMail(const SmtpDelivery& d, const SmtpProgress& progress) {
    initCurl();
    CurlHandle handle;
    if (!handle.get()) return makeError(CURLE_FAILED_INIT, describe(CURLE_FAILED_INIT));
    Transfer transfer{&d, &progress};
    char errorBuffer[CURL_ERROR_SIZE] = {};
    configure(handle.get(), d, transfer, errorBuffer);
    // Addresses were checked before they came here: no space, no bracket,
    // no line break can reach the SMTP commands.
    handle.setRecipients(d.recipients);

    const CURLcode code = curl_easy_perform(handle.get());
    if (code == CURLE_OK) return {};
    if (transfer.cancelled) return makeError(kErrorCancelled, "Annulé");
    if (transfer.sourceFailed) {
        return makeError(kErrorSource, "Un fichier joint n'a pas pu être lu en entier : courrier non envoyé");
    }

    long reply = 0;
    curl_easy_getinfo(handle.get(), CURLINFO_RESPONSE_CODE, &reply);
    std::string text = describe(code);
    if (errorBuffer[0] != '\0') text += " (" + std::string(errorBuffer) + ")";
    return makeError(reply >= 400 ? static_cast<int>(reply) : static_cast<int>(code), text);
}

}  // namespace ambrelo::mail
