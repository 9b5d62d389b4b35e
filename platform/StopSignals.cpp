/*
 * Blocks SIGINT, SIGTERM and SIGHUP in the calling thread and reads them from a nonblocking
 * signalfd, so a stop request becomes a flag that Pending checks without waiting. The constructor
 * records a failure in m_error instead of throwing; with no descriptor, Pending stays false.
 */
#include "platform/StopSignals.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <sys/signalfd.h>
#include <unistd.h>

namespace {

sigset_t StopSet()
{
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGINT);
    sigaddset(&set, SIGTERM);
    sigaddset(&set, SIGHUP);
    return set;
}

}  // namespace

CStopSignals::CStopSignals()
{
    sigset_t set = StopSet();
    // pthread_sigmask returns its error number instead of setting errno, hence strerror(rc).
    int rc = pthread_sigmask(SIG_BLOCK, &set, nullptr);
    if (rc != 0) {
        m_error = std::string("cannot block signals: ") + std::strerror(rc);
        return;
    }
    m_fd = signalfd(-1, &set, SFD_NONBLOCK | SFD_CLOEXEC);
    if (m_fd < 0)
        m_error = std::string("cannot watch signals: ") + std::strerror(errno);
}

CStopSignals::~CStopSignals()
{
    if (m_fd >= 0)
        close(m_fd);
}

bool CStopSignals::Pending()
{
    // Once a signal has been seen, the flag stays true and the descriptor is not read again.
    if (m_fd < 0 || m_seen)
        return m_seen;
    signalfd_siginfo info;
    ssize_t n = read(m_fd, &info, sizeof info);
    // EAGAIN: nothing arrived. Any other failure leaves the flag as it is; the next look tries again.
    m_seen = n == static_cast<ssize_t>(sizeof info);
    return m_seen;
}
