/*
 * A worker thread takes queued jobs in order and delivers each one over SMTP; the user-interface
 * thread queues jobs, cancels them and reads errors. Each job carries a snapshot of the settings
 * and the generation at queue time. cancel increments m_generation, so older jobs still waiting
 * report Cancelled, and it cuts the delivery under way through m_delivery. During a delivery, a
 * writer thread streams the MIME mail into a pipe that deliverMail reads. Status and progress go
 * back through the dispatcher to the listener held in the shared ListenerSlot.
 */
#include "core/mail/smtp_sender.h"

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <vector>

#include "core/mail/mime_builder.h"
#include "core/mail/smtp_endpoint.h"
#include "core/mail/smtp_transport.h"

namespace ambrelo::mail {

namespace {

// Keeps SIGPIPE from killing the program when the reading end of a pipe
// or a socket goes away: the write fails with EPIPE instead.
void blockSigpipe() {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGPIPE);
    // The signal mask is per thread, so both the worker and each writer thread call this.
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
}

// A pipe whose two ends are closed at the latest when it goes.
class Pipe {
public:
    Pipe() {
        if (::pipe2(m_fds, O_CLOEXEC) != 0) m_fds[0] = m_fds[1] = -1;
    }
    ~Pipe() {
        closeRead();
        closeWrite();
    }
    Pipe(const Pipe&) = delete;
    Pipe& operator=(const Pipe&) = delete;
    bool ok() const { return m_fds[0] >= 0; }
    int readEnd() const { return m_fds[0]; }
    int writeEnd() const { return m_fds[1]; }
    void closeRead() { closeFd(m_fds[0]); }
    void closeWrite() { closeFd(m_fds[1]); }

private:
    static void closeFd(int& fd) {
        if (fd >= 0) ::close(fd);
        fd = -1;
    }
    int m_fds[2];
};

// Envelope addresses come from To, then Cc, in order, and each address appears once even if it is
// in both lists.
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
        // Stopping plus a new generation make the worker return at its next wait and cut a running
        // delivery instead of waiting for it. Jobs still queued are dropped without a final
        // status.
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stopping = true;
        ++m_generation;
        if (m_delivery) m_delivery->interrupt();
    }
    m_wake.notify_all();
    m_worker.join();
    // Events already posted keep the slot alive; clearing its listener makes them do nothing once
    // this sender is gone.
    m_slot->listener = nullptr;
}

void SmtpSender::setListener(SenderEvents* listener) { m_slot->listener = listener; }

int SmtpSender::queue(const MailMessage& message, bool immediately) {
    const int number = m_nextNumber++;
    postStatus(number, kStatusQueued);
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // The job copies the message and the current settings, so later setServer or setPassword
        // calls do not change it.
        m_jobs.push_back(Job{number, message, m_settings, m_generation.load(), !immediately});
        if (immediately) {
            // An immediate job releases every held job ahead of it, because the worker only takes
            // a released job from the front.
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
        // Jobs queued before this point now carry an older generation, so process reports each one
        // as Cancelled without sending it.
        ++m_generation;
        for (Job& job : m_jobs) job.held = false;  // so that each reports its end
        if (m_delivery) m_delivery->interrupt();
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

std::shared_ptr<SmtpInterrupt> SmtpSender::startDelivery(const Job& job) {
    auto interrupt = std::make_shared<SmtpInterrupt>();
    std::lock_guard<std::mutex> lock(m_mutex);
    if (isCancelled(job)) interrupt->interrupt();  // a cancel that came just before
    m_delivery = interrupt;
    return interrupt;
}

void SmtpSender::endDelivery() {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_delivery.reset();
}

void SmtpSender::run() {
    blockSigpipe();
    for (;;) {
        Job job;
        {
            std::unique_lock<std::mutex> lock(m_mutex);
            m_wake.wait(lock, [this] {
                // A held job at the front also keeps every job behind it waiting.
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
    // Checked again here, because a cancel may come between queue and the worker taking the job.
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
            // Errors are kept by message number so that errorCode and errorText can read them
            // after the Failed event.
            m_errors[job.number] = result.error();
        }
        postStatus(job.number, kStatusFailed);
    }
}

Result<void> SmtpSender::send(const Job& job) {
    const Result<SmtpEndpoint> endpoint = parseSmtpServer(job.settings.server, job.settings.port);
    if (!endpoint) return endpoint.error();
    const Result<MimeMail> mail = MimeMail::build(job.message);
    if (!mail) return mail.error();
    const Result<std::uint64_t> size = mail->measure();
    if (!size) return size.error();
    if (isCancelled(job)) return makeError(kErrorCancelled, "Annulé");

    // The mail is written into a pipe while libcurl reads the other end:
    // attachments go from their files to the socket a block at a time.
    Pipe pipe;
    if (!pipe.ok()) return makeError(kErrorMime, "Impossible de préparer le courrier");
    std::atomic<bool> written{false};
    std::thread writer([&] {
        blockSigpipe();
        // written becomes true only when the whole mail went into the pipe; the delivery reads it
        // through sourceComplete.
        written = mail->writeTo(pipe.writeEnd()).ok();
        pipe.closeWrite();
    });

    SmtpDelivery delivery;
    delivery.endpoint = *endpoint;
    delivery.user = job.settings.user;
    delivery.password = job.settings.password;
    delivery.caFile = job.settings.caFile;
    delivery.limits = job.settings.limits;
    delivery.from = job.message.sender().address;
    delivery.recipients = envelopeRecipients(job.message);
    delivery.fd = pipe.readEnd();
    delivery.size = *size;
    delivery.sourceComplete = [&] { return written.load(); };
    delivery.dataComplete = [&] { postStatus(job.number, kStatusWaiting); };
    const std::shared_ptr<SmtpInterrupt> interrupt = startDelivery(job);
    delivery.interrupt = interrupt.get();

    int lastPercent = -1;
    Result<void> result = deliverMail(delivery, [&](std::uint64_t sent, std::uint64_t total) {
        // Returns false once the job is cancelled, so the delivery also learns of a cancel at each
        // progress call.
        if (isCancelled(job)) return false;
        const int percent =
            total == 0 ? 0 : static_cast<int>(std::min<std::uint64_t>(sent, total) * 100 / total);
        // Only a change of whole percent is posted. For example, with a total of 1000, 10 and 15
        // bytes both give 1%, and only the first is posted.
        if (total > 0 && percent != lastPercent) {
            lastPercent = percent;
            postProgress(job.number, sent, total);
        }
        return true;
    });
    endDelivery();
    pipe.closeRead();  // a writer still at work stops on EPIPE
    // The writer captures pipe, mail and written by reference, so it must be joined before send
    // returns and they are destroyed.
    writer.join();
    return result;
}

}  // namespace ambrelo::mail
