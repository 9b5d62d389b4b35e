#include "tests/support/PtyPair.h"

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
    if (std::getenv("VIZEDO_LOCK_DIR") != nullptr)
        return;
    // Shared by test processes of every user, like the system's own folder; the umask would
    // narrow the mode given to mkdir.
    if (mkdir(SHARED_LOCK_DIR, 01777) == 0) {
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
    std::size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = write(m_master, bytes.data() + done, bytes.size() - done);
        if (n > 0) {
            done += static_cast<std::size_t>(n);
            continue;
        }
        if (n < 0 && errno != EAGAIN && errno != EINTR) {
            ADD_FAILURE() << "write to pty master failed: " << errno;
            return;
        }
        pollfd p{m_master, POLLOUT, 0};
        poll(&p, 1, 100);
    }
}

void PtyPair::Send(const std::string& bytes)
{
    Send(std::vector<unsigned char>(bytes.begin(), bytes.end()));
}

std::vector<unsigned char> PtyPair::Receive(std::size_t count, std::chrono::milliseconds timeout)
{
    std::vector<unsigned char> out;
    auto deadline = std::chrono::steady_clock::now() + timeout;
    while (out.size() < count) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            break;
        pollfd p{m_master, POLLIN, 0};
        if (poll(&p, 1, static_cast<int>(left.count())) <= 0)
            continue;
        unsigned char buf[4096];
        std::size_t want = std::min(sizeof buf, count - out.size());
        ssize_t n = read(m_master, buf, want);
        if (n > 0)
            out.insert(out.end(), buf, buf + n);
    }
    return out;
}

std::vector<unsigned char> PtyPair::ReceiveUntilQuiet(std::chrono::milliseconds quiet)
{
    std::vector<unsigned char> out;
    for (;;) {
        pollfd p{m_master, POLLIN, 0};
        if (poll(&p, 1, static_cast<int>(quiet.count())) <= 0)
            return out;
        unsigned char buf[4096];
        ssize_t n = read(m_master, buf, sizeof buf);
        if (n > 0)
            out.insert(out.end(), buf, buf + n);
    }
}
