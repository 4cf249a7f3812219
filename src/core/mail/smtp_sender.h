#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "core/mail/dispatcher.h"
#include "core/mail/mail_sender.h"
#include "core/mail/smtp_interrupt.h"
#include "core/mail/smtp_transport.h"
#include "core/result.h"

namespace ambrelo::mail {

// The send box's SMTP component: mails are queued on the user-interface
// thread and sent one after another by a worker thread over libcurl. Each mail
// is built with GMime and written into a pipe that libcurl reads, so that
// attachments go from their files to the server a block at a time and are
// never held in memory nor copied to disk. Status and progress events reach
// the listener through the dispatcher, that is on the user-interface thread.
// Every public member is called on the user-interface thread.
class SmtpSender : public MailSender {
public:
    explicit SmtpSender(Dispatcher& dispatcher);
    ~SmtpSender() override;
    SmtpSender(const SmtpSender&) = delete;
    SmtpSender& operator=(const SmtpSender&) = delete;

    void setListener(SenderEvents* listener) override;
    void setServer(const std::string& server) override { m_settings.server = server; }
    void setPort(int port) override { m_settings.port = port; }
    void setSecurityMode(int mode) override { m_settings.securityMode = mode; }
    void setUserName(const std::string& user) override { m_settings.user = user; }
    void setPassword(const std::string& password) override { m_settings.password = password; }
    void setAuthMode(int mode) override { m_settings.authMode = mode; }

    // Certificates to trust instead of the system's (a PEM file), for a
    // server with a private authority. Verification always stays on.
    void setTrustedCertificates(const std::string& caFile) { m_settings.caFile = caFile; }

    // How long each phase waits for a silent server (tests shorten them).
    void setLimits(const SmtpLimits& limits) { m_settings.limits = limits; }

    int queue(const MailMessage& message, bool immediately) override;
    int errorCode(int messageNumber) const override;
    std::string errorText(int messageNumber) const override;
    void cancel() override;

private:
    struct Settings {
        std::string server;
        int port = 25;
        int securityMode = 0;
        std::string user;
        std::string password;
        int authMode = 0;
        std::string caFile;
        SmtpLimits limits;
    };
    struct Job {
        int number = 0;
        MailMessage message;
        Settings settings;
        unsigned generation = 0;
        bool held = false;
    };
    struct ListenerSlot {
        SenderEvents* listener = nullptr;
    };

    void run();
    void process(const Job& job);
    Result<void> send(const Job& job);
    bool isCancelled(const Job& job) const { return job.generation != m_generation.load(); }
    std::shared_ptr<SmtpInterrupt> startDelivery(const Job& job);
    void endDelivery();
    void postStatus(int number, int status);
    void postProgress(int number, std::uint64_t sent, std::uint64_t total);

    Dispatcher& m_dispatcher;
    std::shared_ptr<ListenerSlot> m_slot = std::make_shared<ListenerSlot>();
    Settings m_settings;
    int m_nextNumber = 1;

    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<Job> m_jobs;
    std::map<int, Error> m_errors;
    // The delivery under way, cut by cancel() and by the destructor so that
    // neither waits for a silent server.
    std::shared_ptr<SmtpInterrupt> m_delivery;
    bool m_stopping = false;
    std::atomic<unsigned> m_generation{0};
    std::thread m_worker;
};

}  // namespace ambrelo::mail
