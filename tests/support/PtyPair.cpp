/*
 * Opens a pseudo-terminal pair for a test, puts the slave in raw mode, makes the master
 * non-blocking and marks both ends close-on-exec. Before opening, the constructor points
 * VIZEDO_LOCK_DIR at a shared folder under /tmp unless the variable is already set. Send, Receive
 * and ReceiveUntilQuiet forward to the FdIo helpers on the master. HangUp swaps /dev/null in under
 * the master's descriptor number, so the destructor still closes a valid descriptor.
 */
#include "tests/support/PtyPair.h"

#include "tests/support/FdIo.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

namespace {

constexpr const char* SHARED_LOCK_DIR = "/tmp/vizedo-test-locks";

void KeepLocksOutOfTheSystemFolder()
{
    // An existing setting, such as one a live TestHome made, wins, and the shared folder is only a
    // fallback.
    if (std::getenv("VIZEDO_LOCK_DIR") != nullptr)
        return;
    // Shared by test processes of every user, like the system's own folder; the umask would
    // narrow the mode given to mkdir.
    if (mkdir(SHARED_LOCK_DIR, 01777) == 0) {
        // mkdir applies the umask, so the sticky, world-writable mode is set again, but only when
        // this call made the folder.
        if (chmod(SHARED_LOCK_DIR, 01777) != 0)
            ADD_FAILURE() << "chmod " << SHARED_LOCK_DIR << ": " << errno;
    } else if (errno != EEXIST) {
        ADD_FAILURE() << "mkdir " << SHARED_LOCK_DIR << ": " << errno;
    }
    setenv("VIZEDO_LOCK_DIR", SHARED_LOCK_DIR, 1);
}

}  // namespace

PtyPair::PtyPair()
{
    KeepLocksOutOfTheSystemFolder();
    char name[256] = {};
    if (openpty(&m_master, &m_slave, name, nullptr, nullptr) != 0) {
        ADD_FAILURE() << "openpty failed: " << errno;
        return;
    }
    m_slavePath = name;
    // Raw mode turns off echo, line editing and byte translation, so bytes pass between the two
    // ends unchanged.
    termios raw{};
    tcgetattr(m_slave, &raw);
    cfmakeraw(&raw);
    tcsetattr(m_slave, TCSANOW, &raw);
    fcntl(m_master, F_SETFL, fcntl(m_master, F_GETFL) | O_NONBLOCK);
    fcntl(m_master, F_SETFD, FD_CLOEXEC);
    fcntl(m_slave, F_SETFD, FD_CLOEXEC);
}

PtyPair::~PtyPair()
{
    if (m_slave >= 0)
        close(m_slave);
    if (m_master >= 0)
        close(m_master);
}

void PtyPair::Send(const std::vector<unsigned char>& bytes)
{
    SendAll(m_master, bytes);
}

void PtyPair::Send(const std::string& bytes)
{
    Send(std::vector<unsigned char>(bytes.begin(), bytes.end()));
}

std::vector<unsigned char> PtyPair::Receive(std::size_t count, std::chrono::milliseconds timeout)
{
    return ReceiveFrom(m_master, count, timeout);
}

std::vector<unsigned char> PtyPair::ReceiveUntilQuiet(std::chrono::milliseconds quiet)
{
    return ReceiveUntilQuietFrom(m_master, quiet);
}

void PtyPair::HangUp() const
{
    const int null = open("/dev/null", O_RDWR | O_CLOEXEC);
    ASSERT_GE(null, 0);
    // dup2 closes the pty master and puts /dev/null under the same number, so m_master stays valid
    // until the destructor closes it.
    EXPECT_GE(dup2(null, m_master), 0);
    close(null);
}
