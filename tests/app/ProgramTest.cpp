// The window program as a process: one copy per user, and clear exits where it cannot run.
#include "tests/support/TestHome.h"
#include "tests/xfer/ChildProcess.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fcntl.h>
#include <string>
#include <sys/file.h>
#include <thread>
#include <unistd.h>

namespace {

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
