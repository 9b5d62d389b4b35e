// Lock files beside flock: the convention of other serial programs, honoured and kept.
#include "platform/SerialDevice.h"
#include "platform/SerialLock.h"

#include "tests/support/ForkedHolder.h"
#include "tests/support/PtyPair.h"
#include "tests/support/Sleeper.h"
#include "tests/support/TestHome.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sys/wait.h>
#include <unistd.h>

using namespace platform;

namespace {

void Write(const std::string& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

class SerialLockTest : public ::testing::Test {
protected:
    std::string LockOfPty() const
    {
        return home.PtyLockFile(pty.slavePath());
    }

    TestHome home;
    PtyPair pty;
};

}  // namespace

TEST_F(SerialLockTest, NamesFollowTheDeviceBelowDev)
{
    EXPECT_EQ(SerialLockDir(), home.lockDir());
    EXPECT_EQ(SerialLockPath("/dev/ttyUSB7"), home.lockDir() + "/LCK..ttyUSB7");
    EXPECT_EQ(SerialLockPath(pty.slavePath()), LockOfPty());
    // Every name of one device leads to one lock.
    std::filesystem::create_symlink(pty.slavePath(), home.Path("com1"));
    EXPECT_EQ(SerialLockPath(home.Path("com1")), LockOfPty());
    EXPECT_EQ(SerialLockPath("/srv/lines/ttyVZ0"), home.lockDir() + "/LCK..ttyVZ0");

    const std::string mine = home.lockDir();
    unsetenv("VIZEDO_LOCK_DIR");
    EXPECT_EQ(SerialLockDir(), "/var/lock");
    setenv("VIZEDO_LOCK_DIR", mine.c_str(), 1);
}

// minicom and others may hold a port with nothing but a lock file and an open descriptor.
TEST_F(SerialLockTest, PortHeldThroughALockFileIsRefusedWithItsHolder)
{
    Sleeper holder(pty.slavePath());
    ASSERT_GT(holder.pid(), 0);
    Write(LockOfPty(), LockText(holder.pid()));

    PortFailure failure;
    EXPECT_EQ(OpenSerialPort(pty.slavePath(), &failure), nullptr);
    EXPECT_EQ(failure.kind, PortFailureKind::Busy);
    EXPECT_EQ(failure.holderPid, holder.pid());
    EXPECT_EQ(failure.holderName, "sleep");
    EXPECT_EQ(PortFailureReason(failure), "held by another program (sleep, pid "
                                              + std::to_string(holder.pid()) + "), lock file "
                                              + LockOfPty());
    EXPECT_FALSE(PortFailureRemedy(failure).empty());
    EXPECT_EQ(ReadText(LockOfPty()), LockText(holder.pid()));
}

struct StaleLock {
    const char* name;
    std::string (*text)();
};

void PrintTo(const StaleLock& c, std::ostream* os)
{
    *os << c.name;
}

class StaleLockTest : public SerialLockTest, public testing::WithParamInterface<StaleLock> {};

// A lock whose process is gone (or that names none) is removed; ours is written in its place
// while the port is open and removed when it closes.
TEST_P(StaleLockTest, IsReplacedByOursUntilTheClose)
{
    Write(LockOfPty(), GetParam().text());
    HPORT port = OpenSerialPort(pty.slavePath());
    ASSERT_NE(port, nullptr);
    EXPECT_EQ(ReadText(LockOfPty()), LockText(getpid()));
    EXPECT_EQ(ReadText(LockOfPty()).size(), 11u);
    CloseSerialPort(port);
    EXPECT_FALSE(std::filesystem::exists(LockOfPty()));
    EXPECT_TRUE(std::filesystem::is_empty(home.lockDir()));
}

INSTANTIATE_TEST_SUITE_P(
    Contents, StaleLockTest,
    testing::Values(StaleLock{"DeadProcess", [] { return LockText(DeadPid()); }},
                    StaleLock{"NoPid", [] { return std::string("hello\n"); }},
                    StaleLock{"Empty", [] { return std::string(); }},
                    // An earlier process with our pid, which this process never held.
                    StaleLock{"OurPidNotHeld", [] { return LockText(getpid()); }}),
    [](const testing::TestParamInfo<StaleLock>& info) { return std::string(info.param.name); });

TEST_F(SerialLockTest, NoLockWithoutAPortToLock)
{
    Write(home.Path("file"), "x");
    EXPECT_EQ(OpenSerialPort(home.Path("file")), nullptr);
    EXPECT_EQ(OpenSerialPort(home.Path("missing")), nullptr);
    EXPECT_TRUE(std::filesystem::is_empty(home.lockDir()));
}

// A second port object of this process meets our own live lock; its failure must not take
// the first one's lock away.
TEST_F(SerialLockTest, SecondOpenInThisProcessKeepsTheFirstOnesLock)
{
    HPORT first = OpenSerialPort(pty.slavePath());
    ASSERT_NE(first, nullptr);
    PortFailure failure;
    EXPECT_EQ(OpenSerialPort(pty.slavePath(), &failure), nullptr);
    EXPECT_EQ(failure.kind, PortFailureKind::Busy);
    EXPECT_EQ(failure.holderPid, getpid());
    EXPECT_EQ(ReadText(LockOfPty()), LockText(getpid()));
    CloseSerialPort(first);
    EXPECT_FALSE(std::filesystem::exists(LockOfPty()));
}

// A lock folder that cannot be written (missing, or a file) costs the lock file, not the port.
TEST_F(SerialLockTest, UnwritableLockFolderDoesNotStopTheOpen)
{
    Write(home.Path("plain-file"), "x");
    for (const std::string& folder : {home.Path("missing-folder"), home.Path("plain-file")}) {
        setenv("VIZEDO_LOCK_DIR", folder.c_str(), 1);
        HPORT port = OpenSerialPort(pty.slavePath());
        EXPECT_NE(port, nullptr) << folder;
        CloseSerialPort(port);
    }
    setenv("VIZEDO_LOCK_DIR", home.lockDir().c_str(), 1);
    EXPECT_FALSE(std::filesystem::exists(home.Path("missing-folder")));
}

struct Ending {
    const char* name;
    int signal;   // sent by the test; 0: the holder aborts by itself
};

void PrintTo(const Ending& c, std::ostream* os)
{
    *os << c.name;
}

class LockEndingTest : public SerialLockTest, public testing::WithParamInterface<Ending> {};

// A process that holds the port and then crashes or is told to end by a signal whose default
// action ends it leaves no lock behind for the next program.
TEST_P(LockEndingTest, LeavesNoLockBehind)
{
    const int sig = GetParam().signal;
    ForkedHolder holder([&] { return OpenSerialPort(pty.slavePath()) != nullptr; },
                        sig != 0 ? ForkedHolder::Then::WaitForSignal : ForkedHolder::Then::Abort);
    EXPECT_TRUE(holder.ready());
    if (sig != 0) {
        EXPECT_EQ(ReadText(LockOfPty()), LockText(holder.pid()));
    }
    const int status = holder.End(sig);
    EXPECT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(WTERMSIG(status), sig != 0 ? sig : SIGABRT);
    EXPECT_FALSE(std::filesystem::exists(LockOfPty()));
}

INSTANTIATE_TEST_SUITE_P(
    Endings, LockEndingTest,
    testing::Values(Ending{"Abort", 0}, Ending{"Sigterm", SIGTERM}, Ending{"Sighup", SIGHUP},
                    Ending{"Sigint", SIGINT}),
    [](const testing::TestParamInfo<Ending>& info) { return std::string(info.param.name); });
