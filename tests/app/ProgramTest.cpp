// The window program as a process: one copy per user, and clear exits where it cannot run.
#include "tests/support/PtyPair.h"
#include "tests/support/TestHome.h"
#include "tests/xfer/ChildProcess.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <string>
#include <sys/file.h>
#include <thread>
#include <unistd.h>

namespace {

// What the terminal's other end has received so far.
std::string ReadAvailable(int master)
{
    std::string text;
    char buffer[512];
    pollfd p{master, POLLIN, 0};
    while (poll(&p, 1, 100) == 1 && (p.revents & POLLIN) != 0) {
        const ssize_t n = read(master, buffer, sizeof buffer);
        if (n <= 0)
            break;
        text.append(buffer, static_cast<std::size_t>(n));
    }
    return text;
}

// True once something accepts connections on the socket at `path` (hang guard: 10 s).
bool AwaitListening(const std::string& path)
{
    for (int i = 0; i < 1000; ++i) {
        const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::snprintf(address.sun_path, sizeof address.sun_path, "%s", path.c_str());
        const bool accepted =
            fd >= 0 && connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
        if (fd >= 0)
            close(fd);
        if (accepted)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

class Program : public testing::Test {
protected:
    // `changes` come after the defaults and win over them.
    ChildLaunch Launch(const std::vector<std::string>& changes = {}) const
    {
        std::vector<std::string> env{"XDG_RUNTIME_DIR=" + home.dir(), "QT_QPA_PLATFORM=offscreen",
                                     // the shim below is preloaded ahead of a sanitizer's runtime
                                     "ASAN_OPTIONS=verify_asan_link_order=0"};
        env.insert(env.end(), changes.begin(), changes.end());
        return ChildLaunch{{VIZEDO_PATH}, home.dir(), env};
    }

    // True once a running copy holds the single-copy lock.
    bool LockHeld() const
    {
        const int fd = open(home.Path("vizedo.lock").c_str(), O_RDWR | O_CLOEXEC);
        if (fd < 0)
            return false;
        const bool held = flock(fd, LOCK_EX | LOCK_NB) != 0;
        close(fd);
        return held;
    }

    TestHome home;
};

TEST_F(Program, SecondCopyExitsAtOnceWithStatus0)
{
    ChildProcess first(Launch());
    ASSERT_TRUE(first.started());
    for (int i = 0; i < 1000 && !LockHeld(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_TRUE(LockHeld()) << first.Stderr();
    ChildProcess second(Launch());
    EXPECT_EQ(second.Wait(20), 0);
    EXPECT_EQ(second.Stderr(), "");
    EXPECT_FALSE(first.Exited()) << "the first copy is left alone";
    first.Signal(SIGTERM);
    first.Wait(20);
    // The lock went with its process: a new copy starts.
    EXPECT_FALSE(LockHeld());
}

// A second copy started from a terminal brings the running window to the front and says so;
// it still never runs a window of its own. Two real processes, on the offscreen platform. The
// socket file a killed copy leaves behind is taken over by the next first copy.
TEST_F(Program, SecondCopyFromATerminalBringsTheRunningWindowToTheFront)
{
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        ChildProcess first(Launch());
        ASSERT_TRUE(first.started());
        ASSERT_TRUE(AwaitListening(home.Path("vizedo.raise"))) << first.Stderr();
        PtyPair terminal;
        const int slave = open(terminal.slavePath().c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
        ASSERT_GE(slave, 0);
        ChildLaunch launch = Launch();
        launch.io = slave;
        launch.stderrToIo = true;
        ChildProcess second(launch);
        close(slave);
        EXPECT_EQ(second.Wait(20), 0);
        EXPECT_EQ(ReadAvailable(terminal.master()),
                  "vizedo: already running; its window was brought to the front\n");
        EXPECT_FALSE(first.Exited()) << "the first copy is left running";
        first.Signal(SIGTERM);
        first.Wait(20);
        EXPECT_FALSE(LockHeld());
    }
}

TEST_F(Program, WithoutADisplaySaysSoAndFails)
{
    ChildProcess program(Launch({"QT_QPA_PLATFORM=", "DISPLAY=", "WAYLAND_DISPLAY="}));
    EXPECT_EQ(program.Wait(20), 1);
    EXPECT_NE(program.Stderr().find("no display"), std::string::npos) << program.Stderr();
}

TEST_F(Program, WithoutAMessagePumpSaysSoAndFailsInsteadOfFreezing)
{
    ChildProcess program(Launch({std::string("LD_PRELOAD=") + NO_EVENTFD_SHIM_PATH}));
    EXPECT_EQ(program.Wait(20), 1);
    EXPECT_NE(program.Stderr().find("message pump"), std::string::npos) << program.Stderr();
}

}  // namespace
