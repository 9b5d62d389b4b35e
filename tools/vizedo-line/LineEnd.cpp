/*
 * Opens one end of the line and moves bytes through its non-blocking descriptor. Open makes a
 * fresh pty published under the end's path, or opens a device by its path, and sets either one
 * raw. Read and Write report a hung-up end as -1 and close its descriptor, after which only a
 * device can come back through Reopen.
 */
#include "tools/vizedo-line/LineEnd.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

namespace line {

namespace {

std::string SystemError(const std::string& what)
{
    // Reads errno, so it must run before any other call can change it, as OpenDevice calls it
    // before GoneAway.
    return what + ": " + std::strerror(errno);
}

// Raw from the start: nothing sent before the program sets its own mode is changed on its way.
bool MakeRaw(int fd)
{
    termios raw{};
    if (tcgetattr(fd, &raw) != 0)
        return false;
    cfmakeraw(&raw);
    return tcsetattr(fd, TCSANOW, &raw) == 0;
}

// A hung-up terminal reads as the end of file or fails with EIO.
bool IsGone(long n)
{
    return n == 0 || (n < 0 && errno != EAGAIN && errno != EINTR);
}

}  // namespace

CLineEnd::~CLineEnd()
{
    m_link.Remove();
    if (m_slave >= 0)
        close(m_slave);
    if (m_fd >= 0)
        close(m_fd);
}

bool CLineEnd::Open(std::string* error)
{
    return m_kind == EndKind::OwnPty ? OpenPty(error) : OpenDevice(error);
}

bool CLineEnd::OpenPty(std::string* error)
{
    // If a later step fails, m_fd stays open until the destructor closes it.
    m_fd = posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    char name[128];
    if (m_fd < 0 || grantpt(m_fd) != 0 || unlockpt(m_fd) != 0 ||
        ptsname_r(m_fd, name, sizeof name) != 0) {
        *error = SystemError("cannot make a pty");
        return false;
    }
    // With the slave held open here, the master sees no hang-up when the program on the slave
    // closes it.
    m_slave = open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (m_slave < 0 || !MakeRaw(m_slave)) {
        *error = SystemError(std::string("cannot set up ") + name);
        return false;
    }
    return m_link.Publish(m_path, name, error);
}

bool CLineEnd::OpenDevice(std::string* error)
{
    m_fd = open(m_path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (m_fd < 0) {
        *error = SystemError("cannot open " + m_path);
        return false;
    }
    if (!MakeRaw(m_fd)) {
        *error = SystemError("cannot set up " + m_path);
        GoneAway();
        return false;
    }
    return true;
}

long CLineEnd::Read(std::uint8_t* buffer, std::size_t size)
{
    // After GoneAway, reads give 0, so an end going away is reported only once.
    if (m_fd < 0)
        return 0;
    const long n = read(m_fd, buffer, size);
    if (n > 0)
        return n;
    if (!IsGone(n))
        return 0;
    GoneAway();
    return -1;
}

long CLineEnd::Write(const std::uint8_t* bytes, std::size_t count)
{
    if (m_fd < 0)
        return -1;
    const long n = write(m_fd, bytes, count);
    if (n >= 0)
        return n;
    if (errno == EAGAIN || errno == EINTR)
        return 0;
    GoneAway();
    return -1;
}

bool CLineEnd::Reopen()
{
    std::string ignored;
    // An own pty is never opened again; an end that is still present counts as back at once.
    return m_fd >= 0 || (m_kind == EndKind::Device && OpenDevice(&ignored));
}

void CLineEnd::GoneAway()
{
    if (m_fd >= 0)
        close(m_fd);
    m_fd = -1;
}

}  // namespace line
