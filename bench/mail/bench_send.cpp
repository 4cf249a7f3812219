// Sends the files of a folder as the send box does (split into mails under
// 5000 ko, answered Yes) and prints the time taken; or, with --write-mime,
// writes those same mails as .eml files for another client to upload.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>

#include "core/mail/loop_dispatcher.h"
#include "core/mail/mime_builder.h"
#include "core/mail/send_flow.h"
#include "core/mail/smtp_sender.h"

using namespace ambrelo;
using namespace ambrelo::mail;

namespace {

// Answers every split question with Yes and keeps the status text and the progress flag, so the
// run can read the outcome afterwards; messages go to stderr and the other calls do nothing.
class YesUi : public SendUi {
public:
    void showMessage(const std::string& t) override { std::fprintf(stderr, "message: %s\n", t.c_str()); }
    SplitAnswer askSplit(const std::string&, const std::string&) override { return SplitAnswer::Yes; }
    void showAccountSettings() override {}
    void setStatusText(const std::string& t) override { status = t; }
    std::string statusText() const override { return status; }
    void setProgressVisible(bool v) override { shown = v; }
    bool progressVisible() const override { return shown; }
    void setProgressValue(int) override {}
    void setSendEnabled(bool) override {}
    std::string status;
    bool shown = false;
};

// Takes each mail as the send hands it over and reports it sent at once.
class CapturingSender : public MailSender {
public:
    // Kept so that main can report each captured mail as sent through it.
    void setListener(SenderEvents* l) override { listener = l; }
    void setServer(const std::string&) override {}
    void setPort(int) override {}
    void setSecurityMode(int) override {}
    void setUserName(const std::string&) override {}
    void setPassword(const std::string&) override {}
    void setAuthMode(int) override {}
    // Keeps a copy of the mail and returns its 1-based number, which also goes on the pending
    // list: the third mail queued gets 3.
    int queue(const MailMessage& m, bool) override {
        mails.push_back(m);
        const int n = static_cast<int>(mails.size());
        pending.push_back(n);
        return n;
    }
    int errorCode(int) const override { return 0; }
    std::string errorText(int) const override { return {}; }
    void cancel() override {}
    SenderEvents* listener = nullptr;
    std::vector<MailMessage> mails;
    std::vector<int> pending;
};

}  // namespace

int main(int argc, char** argv) {
    if (argc < 5) {
        std::fprintf(stderr, "usage: %s server cafile folder send|--write-mime=OUT\n", argv[0]);
        return 2;
    }
    const std::string server = argv[1], caFile = argv[2], folder = argv[3], mode = argv[4];
    app::AppState state;
    AttachmentList list;
    std::vector<std::string> paths;
    // Sorting the paths fixes the attachment order, and with it how files are grouped into mails,
    // whatever order the directory yields.
    for (const auto& e : std::filesystem::directory_iterator(folder)) paths.push_back(e.path().string());
    std::sort(paths.begin(), paths.end());
    for (const std::string& p : paths) list.AddAttach(p);
    AttachmentWeights weights;
    // Weights are taken from the list as it stands, so every file has to be added first.
    weights.SetTabPoids(list);
    YesUi ui;
    MailDraft draft{"bench@example.org", "", "Photos", "<p>Photos</p>", "Photos",
                    {server, "anne", "secret", "Anne", "anne@example.org"}};

    // rfind at position 0 is a prefix test; 13 is the length of "--write-mime=", so the rest of
    // the argument is the output folder.
    if (mode.rfind("--write-mime=", 0) == 0) {
        const std::string out = mode.substr(13);
        CapturingSender sender;
        SendFlow flow(sender, ui, list, weights, state);
        flow.SendMail(draft);
        // Reports each pending mail as sent, the most recently queued first; any mail the flow
        // queues in response goes on the list and is reported as well.
        while (!sender.pending.empty()) {
            const int n = sender.pending.back();
            sender.pending.pop_back();
            sender.listener->OnStatusChange(n, kStatusSent);
        }
        for (std::size_t i = 0; i < sender.mails.size(); ++i) {
            // Mail i is written as mail(i + 1).eml, so the first becomes mail1.eml.
            const std::string path = out + "/mail" + std::to_string(i + 1) + ".eml";
            const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC, 0600);
            if (!writeMimeMessage(sender.mails[i], fd)) return 1;
            ::close(fd);
        }
        // Prints only the number of mails written.
        std::printf("%zu\n", sender.mails.size());
        return 0;
    }

    LoopDispatcher dispatcher;
    SmtpSender sender(dispatcher);
    sender.setTrustedCertificates(caFile);
    SendFlow flow(sender, ui, list, weights, state);
    const auto start = std::chrono::steady_clock::now();
    flow.SendMail(draft);
    // Runs the event loop until the flow stops sending, for ten minutes at most.
    dispatcher.runUntil([&] { return !flow.isSending(); }, std::chrono::minutes(10));
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    // Seconds taken, with three decimals, then the final status text.
    std::printf("%.3f %s\n", took.count(), ui.status.c_str());
    // Exit code 0 only when the final status text is exactly this success message.
    return ui.status == "Envoyé avec succès !" ? 0 : 1;
}
