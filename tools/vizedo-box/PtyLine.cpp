#include "tools/vizedo-box/PtyLine.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <thread>
#include <unistd.h>

namespace box {

namespace {

using Clock = CLinePacer::Clock;

// The longest the line waits without looking at the stop request.
constexpr Millis STEP{50};
// A PC that takes none of our bytes for this long has gone; the write gives up.
constexpr Millis WRITE_STALL{10000};

std::string SystemError(const char* what)
{
    return std::string(what) + ": " + std::strerror(errno);
}

int PollFor(int fd, short events, Millis wait)
{
    pollfd p{fd, events, 0};
    const int n = poll(&p, 1, static_cast<int>(wait.count()));
    return n > 0 ? p.revents : 0;
}

}  // namespace

CPtyLine::CPtyLine(std::function<bool()> stopRequested, unsigned baud)
    : m_stopRequested(std::move(stopRequested)), m_pacer(baud)
{
}

CPtyLine::~CPtyLine()
{
    if (m_slave >= 0)
        close(m_slave);
    if (m_master >= 0)
        close(m_master);
}

bool CPtyLine::Open(std::string* error)
{
    m_master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (m_master < 0) {
        *error = SystemError("posix_openpt");
        return false;
    }
    char name[128];
    if (grantpt(m_master) != 0 || unlockpt(m_master) != 0 ||
        ptsname_r(m_master, name, sizeof name) != 0) {
        *error = SystemError("cannot unlock the pty");
        return false;
    }
    m_slavePath = name;
    const int flags = fcntl(m_master, F_GETFL);
    if (flags < 0 || fcntl(m_master, F_SETFL, flags | O_NONBLOCK) != 0) {
        *error = SystemError("cannot make the pty non-blocking");
        return false;
    }
    return SetUpSlave(error);
}

// Raw mode from the start, so that nothing the box offers before the PC configures the port
// is changed on its way.
bool CPtyLine::SetUpSlave(std::string* error)
{
    m_slave = open(m_slavePath.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (m_slave < 0) {
        *error = SystemError(("cannot open " + m_slavePath).c_str());
        return false;
    }
    termios raw{};
    if (tcgetattr(m_slave, &raw) != 0) {
        *error = SystemError("tcgetattr");
        return false;
    }
    cfmakeraw(&raw);
    if (tcsetattr(m_slave, TCSANOW, &raw) != 0) {
        *error = SystemError("tcsetattr");
        return false;
    }
    return true;
}

bool CPtyLine::Stopping()
{
    if (!m_stopping)
        m_stopping = m_stopRequested();
    return m_stopping;
}

int CPtyLine::ReadByte(Millis wait)
{
    if (m_next == m_end && !Fill(wait))
        return NO_BYTE;
    return m_buffer[m_next++];
}

bool CPtyLine::Fill(Millis wait)
{
    const auto deadline = Clock::now() + wait;
    for (;;) {
        if (Stopping())
            return false;
        const auto left = std::chrono::ceil<Millis>(deadline - Clock::now());
        const int revents = PollFor(m_master, POLLIN, std::clamp(left, Millis(0), STEP));
        if (revents != 0) {
            const ssize_t n = read(m_master, m_buffer, sizeof m_buffer);
            if (n > 0) {
                m_next = 0;
                m_end = static_cast<std::size_t>(n);
                return true;
            }
            // Nothing readable after all (EAGAIN, EINTR): do not spin on the flags.
            if (n < 0 && errno != EAGAIN && errno != EINTR)
                std::this_thread::sleep_for(STEP);
        }
        if (Clock::now() >= deadline)
            return false;
    }
}

bool CPtyLine::Write(const std::uint8_t* data, std::size_t length)
{
    if (!m_pacer.Paced())
        return WriteAll(data, length);
    // Each piece goes out once its line time has passed, like the bytes of a real line.
    const std::size_t chunk = m_pacer.ChunkBytes();
    for (std::size_t done = 0; done < length;) {
        const std::size_t piece = std::min(chunk, length - done);
        if (!WaitUntil(m_pacer.Release(piece, Clock::now())) || !WriteAll(data + done, piece))
            return false;
        done += piece;
    }
    return true;
}

bool CPtyLine::WaitUntil(Clock::time_point when)
{
    while (Clock::now() < when) {
        if (Stopping())
            return false;
        std::this_thread::sleep_until(std::min(when, Clock::now() + STEP));
    }
    return true;
}

bool CPtyLine::WriteAll(const std::uint8_t* data, std::size_t length)
{
    auto stall = Clock::now() + WRITE_STALL;
    std::size_t done = 0;
    while (done < length) {
        const ssize_t n = write(m_master, data + done, length - done);
        if (n > 0) {
            done += static_cast<std::size_t>(n);
            stall = Clock::now() + WRITE_STALL;
            continue;
        }
        if (n < 0 && errno != EAGAIN && errno != EINTR)
            return false;
        if (Stopping() || Clock::now() >= stall)
            return false;
        PollFor(m_master, POLLOUT, STEP);
    }
    return true;
}

// The slave's input queue holds what the box sent and the PC has not read.
void CPtyLine::Withdraw()
{
    tcflush(m_slave, TCIFLUSH);
}

void CPtyLine::Pause(Millis wait)
{
    WaitUntil(Clock::now() + wait);
}

}  // namespace box
