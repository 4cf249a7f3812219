#pragma once

#include <mutex>
#include <set>

namespace ambrelo::mail {

// The sockets of one SMTP delivery, so that another thread can cut them.
// libcurl waits for some replies (the one to the final "." and the one to
// QUIT) inside blocking loops that look at the caller only once a second or
// not at all; shutting the socket down wakes them at once. Sockets are opened
// and closed through this object, under its lock, so `interrupt` never
// touches a descriptor that was closed and handed out again.
// Thread-safe.
class SmtpInterrupt {
public:
    SmtpInterrupt() = default;
    SmtpInterrupt(const SmtpInterrupt&) = delete;
    SmtpInterrupt& operator=(const SmtpInterrupt&) = delete;

    // Opens a socket for the delivery; -1 once interrupted.
    int openSocket(int domain, int type, int protocol);
    // Closes a socket opened here.
    int closeSocket(int fd);

    // Shuts every open socket down and refuses new ones.
    void interrupt();
    bool interrupted() const;

private:
    mutable std::mutex m_mutex;
    std::set<int> m_sockets;
    bool m_interrupted = false;
};

}  // namespace ambrelo::mail
