/*
 * Runs the line program as a child process and talks to its ends as raw terminals. Start launches
 * it with the given arguments and waits a bounded time until its stdout begins with "ready "; Stop
 * sends SIGTERM and returns the exit status, and the destructor does the same for a line still
 * running. TerminalPeer wraps a descriptor opened by path, with sending and bounded receiving
 * handed to the descriptor helpers.
 */
#include "tests/line/LineRig.h"

#include "tests/support/FdIo.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <random>
#include <termios.h>
#include <unistd.h>

namespace {

constexpr int kReadySeconds = 30;

std::string Text(const std::vector<unsigned char>& bytes)
{
    return std::string(bytes.begin(), bytes.end());
}

}  // namespace

LineRig::~LineRig()
{
    // A rig that was never started, or whose line has already ended, is left alone.
    if (m_line != nullptr && !m_line->Exited())
        Stop();
}

bool LineRig::Start(const std::vector<std::string>& args)
{
    ChildLaunch launch;
    launch.argv = {VIZEDO_LINE_PATH};
    launch.argv.insert(launch.argv.end(), args.begin(), args.end());
    m_line = std::make_unique<ChildProcess>(launch);
    const bool ready = PollChild(*m_line, kReadySeconds, [this] {
        return m_line->Stdout().starts_with("ready ");
    });
    EXPECT_TRUE(ready) << "line said: " << m_line->Stdout() << m_line->Stderr();
    return ready;
}

int LineRig::Stop()
{
    // Start must have been called first, because m_line is used without a check.
    m_line->Signal(SIGTERM);
    return m_line->Wait(30);
}

TerminalPeer::TerminalPeer(const std::string& path)
{
    // O_NONBLOCK is set so that opening and every later read return at once; receives rely on
    // their own timeouts instead.
    m_fd = open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    EXPECT_GE(m_fd, 0) << "cannot open " << path;
    termios raw{};
    // When the path is not a terminal, tcgetattr fails and the settings are left as they are.
    if (m_fd >= 0 && tcgetattr(m_fd, &raw) == 0) {
        cfmakeraw(&raw);
        EXPECT_EQ(tcsetattr(m_fd, TCSANOW, &raw), 0);
    }
}

TerminalPeer::~TerminalPeer()
{
    if (m_fd >= 0)
        close(m_fd);
}

void TerminalPeer::Send(const std::string& bytes)
{
    SendAll(m_fd, std::vector<unsigned char>(bytes.begin(), bytes.end()));
}

std::string TerminalPeer::Receive(std::size_t count, std::chrono::milliseconds timeout)
{
    return Text(ReceiveFrom(m_fd, count, timeout));
}

std::string TerminalPeer::ReceiveUntilQuiet(std::chrono::milliseconds quiet)
{
    return Text(ReceiveUntilQuietFrom(m_fd, quiet));
}

std::string NoiseBytes(std::size_t size, unsigned seed)
{
    std::mt19937 noise(seed);
    std::string bytes(size, '\0');
    for (char& c : bytes)
        c = static_cast<char>(noise());
    return bytes;
}
