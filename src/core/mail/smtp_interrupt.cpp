#include "core/mail/smtp_interrupt.h"

#include <sys/socket.h>
#include <unistd.h>

namespace ambrelo::mail {

int SmtpInterrupt::openSocket(int domain, int type, int protocol) {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_interrupted) return -1;
    const int fd = ::socket(domain, type | SOCK_CLOEXEC, protocol);
    if (fd >= 0) m_sockets.insert(fd);
    return fd;
}

int SmtpInterrupt::closeSocket(int fd) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_sockets.erase(fd);
    return ::close(fd);
}

void SmtpInterrupt::interrupt() {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_interrupted = true;
    // A socket still connecting is dropped too: the kernel aborts the
    // handshake and wakes whoever polls it.
    for (const int fd : m_sockets) ::shutdown(fd, SHUT_RDWR);
}

bool SmtpInterrupt::interrupted() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_interrupted;
}

}  // namespace ambrelo::mail
