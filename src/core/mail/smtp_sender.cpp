#include "core/mail/smtp_sender.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include "core/mail/mime_builder.h"
#include "core/mail/smtp_endpoint.h"
#include "core/mail/smtp_transport.h"

namespace ambrelo::mail {

namespace {

// An anonymous file for one mail: gone from the folder as soon as it exists,
// readable by its owner only, released when closed.
class TempMailFile {
public:
    TempMailFile() {
        std::error_code ec;
        std::string dir = std::filesystem::temp_directory_path(ec).string();
        if (ec || dir.empty()) dir = "/tmp";
#ifdef O_TMPFILE
        m_fd = ::open(dir.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
#endif
        if (m_fd < 0) {
            std::string pattern = dir + "/ambrelo-mail-XXXXXX";
            m_fd = ::mkostemp(pattern.data(), O_CLOEXEC);
            if (m_fd >= 0) ::unlink(pattern.c_str());
        }
    }
    ~TempMailFile() {
        if (m_fd >= 0) ::close(m_fd);
    }
    TempMailFile(const TempMailFile&) = delete;
    TempMailFile& operator=(const TempMailFile&) = delete;
    int fd() const { return m_fd; }

private:
    int m_fd = -1;
};

std::vector<std::string> envelopeRecipients(const MailMessage& message) {
    std::vector<std::string> out;
    for (const auto* list : {&message.to(), &message.cc()}) {
        for (const MailAddress& a : *list) {
            if (std::find(out.begin(), out.end(), a.address) == out.end()) out.push_back(a.address);
        }
    }
    return out;
}

}  // namespace

SmtpSender::SmtpSender(Dispatcher& dispatcher) : m_dispatcher(dispatcher) {
    m_worker = std::thread([this] { run(); });
}

SmtpSender::~SmtpSender() {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stopping = true;
        ++m_generation;
    }
    m_wake.notify_all();
    m_worker.join();
    m_slot->listener = nullptr;
}

void SmtpSender::setListener(SenderEvents* listener) { m_slot->listener = listener; }

int SmtpSender::queue(const MailMessage& message, bool immediately) {
    const int number = m_nextNumber++;
    postStatus(number, kStatusQueued);
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_jobs.push_back(Job{number, message, m_settings, m_generation.load(), !immediately});
        if (immediately) {
            for (Job& job : m_jobs) job.held = false;
        }
    }
    m_wake.notify_all();
    return number;
}

int SmtpSender::errorCode(int messageNumber) const {
    std::lock_guard<std::mutex> lock(m_mutex);
    const auto it = m_errors.find(messageNumber);
    return it == m_errors.end() ? 0 : it->second.code;
}

std::string SmtpSender::errorText(int messageNumber) const {
    std::lock_guard<std::mutex> lock(m_mutex);
    const auto it = m_errors.find(messageNumber);
    return it == m_errors.end() ? std::string() : it->second.message;
}

void SmtpSender::cancel() {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        ++m_generation;
        for (Job& job : m_jobs) job.held = false;  // so that each reports its end
    }
    m_wake.notify_all();
}

void SmtpSender::postStatus(int number, int status) {
    m_dispatcher.post([slot = m_slot, number, status] {
        if (slot->listener) slot->listener->OnStatusChange(number, status);
    });
}

void SmtpSender::postProgress(int number, std::uint64_t sent, std::uint64_t total) {
    m_dispatcher.post([slot = m_slot, number, sent, total] {
        if (slot->listener) {
            slot->listener->OnProgress(number, static_cast<std::int64_t>(sent),
                                       static_cast<std::int64_t>(total));
        }
    });
}

void SmtpSender::run() {
    for (;;) {
        Job job;
        {
            std::unique_lock<std::mutex> lock(m_mutex);
            m_wake.wait(lock, [this] {
                return m_stopping || (!m_jobs.empty() && !m_jobs.front().held);
            });
            if (m_stopping) return;
            job = std::move(m_jobs.front());
            m_jobs.pop_front();
        }
        process(job);
    }
}

void SmtpSender::process(const Job& job) {
    if (isCancelled(job)) {
        postStatus(job.number, kStatusCancelled);
        return;
    }
    postStatus(job.number, kStatusSending);
    const Result<void> result = send(job);
    if (result) {
        postStatus(job.number, kStatusSent);
    } else if (result.error().code == kErrorCancelled || isCancelled(job)) {
        postStatus(job.number, kStatusCancelled);
    } else {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_errors[job.number] = result.error();
        }
        postStatus(job.number, kStatusFailed);
    }
}

Result<void> SmtpSender::send(const Job& job) {
    const Result<SmtpEndpoint> endpoint = parseSmtpServer(job.settings.server, job.settings.port);
    if (!endpoint) return endpoint.error();
    TempMailFile file;
    if (file.fd() < 0) return makeError(kErrorMime, "Impossible de créer le fichier temporaire du courrier");
    const Result<std::uint64_t> size = writeMimeMessage(job.message, file.fd());
    if (!size) return size.error();
    if (isCancelled(job)) return makeError(kErrorCancelled, "Annulé");

    SmtpDelivery delivery;
    delivery.endpoint = *endpoint;
    delivery.user = job.settings.user;
    delivery.password = job.settings.password;
    delivery.caFile = job.settings.caFile;
    delivery.from = job.message.sender().address;
    delivery.recipients = envelopeRecipients(job.message);
    delivery.fd = file.fd();
    delivery.size = *size;

    int lastPercent = -1;
    return deliverMail(delivery, [&](std::uint64_t sent, std::uint64_t total) {
        if (isCancelled(job)) return false;
        const int percent = total == 0 ? 0 : static_cast<int>(std::min<std::uint64_t>(sent, total) * 100 / total);
        if (total > 0 && percent != lastPercent) {
            lastPercent = percent;
            postProgress(job.number, sent, total);
        }
        return true;
    });
}

}  // namespace ambrelo::mail
