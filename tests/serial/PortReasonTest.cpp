// Why the port did not open, as the window's status line and vizedo-xfer tell it, and the lock
// file the port keeps while it is open.
#include "tests/serial/SerialFixture.h"

#include "protocol/Messages.h"
#include "tests/support/ForkedHolder.h"
#include "tests/support/Sleeper.h"

#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sys/wait.h>
#include <unistd.h>

namespace {

class PortReasonTest : public SerialTest {
protected:
    std::string LockOfPty() const
    {
        return home.PtyLockFile(pty.slavePath());
    }
};

}  // namespace

TEST_F(PortReasonTest, FailedOpensKeepTheirReasonUntilAnOpenSucceeds)
{
    CCommPort port;
    EXPECT_EQ(port.Open(), 0);
    EXPECT_EQ(port.LastFailure().kind, platform::PortFailureKind::NoPortChosen);
    EXPECT_EQ(port.FailureText(), "no serial port is chosen\nchoose a port, COM1 to COM9");

    home.MapCom(2, home.Path("ttyGone"));
    port.SetPort(2);
    EXPECT_EQ(port.Open(), 0);
    EXPECT_EQ(port.LastFailure().kind, platform::PortFailureKind::NoDevice);
    EXPECT_EQ(port.FailureText().rfind("no such device: " + home.Path("ttyGone") + "\n", 0), 0u)
        << port.FailureText();

    DCB dcb = g_dcbDefault;
    dcb.BaudRate = 9600;
    dcb.ByteSize = 4;
    dcb.Parity = EVENPARITY;
    port.SetPortConfig(1, dcb);
    EXPECT_EQ(port.Open(), 0);
    EXPECT_EQ(port.LastFailure().kind, platform::PortFailureKind::Refused);
    EXPECT_EQ(port.FailureText(),
              "the device refused the line settings (9600 baud, 4 data bits, even parity, 1 stop bit)\n"
              "choose line settings that the device supports");
    EXPECT_TRUE(std::filesystem::is_empty(home.lockDir()));

    port.SetConfig(g_dcbDefault);
    ASSERT_EQ(port.Open(), 1);
    EXPECT_EQ(port.LastFailure().kind, platform::PortFailureKind::None);
    EXPECT_EQ(port.FailureText(), "");
}

// minicom holds a port with a lock file and no flock: the session stays closed and names it;
// once minicom has gone, its lock is stale and the window's next refresh connects.
TEST_F(PortReasonTest, LockFileHolderKeepsTheSessionClosedUntilItEnds)
{
    CCommSession session(nullptr);
    session.m_pPort->SetPort(1);
    {
        Sleeper minicom(pty.slavePath());
        ASSERT_GT(minicom.pid(), 0);
        std::ofstream(LockOfPty()) << LockText(minicom.pid());
        EXPECT_EQ(session.Connect(), 0);
        EXPECT_EQ(session.m_pPort->m_bOpen.load(), 0);
        EXPECT_EQ(session.m_pPort->FailureText().rfind(
                      "held by another program (sleep, pid " + std::to_string(minicom.pid()) + ")", 0),
                  0u)
            << session.m_pPort->FailureText();
    }
    session.Disconnect();
    ASSERT_EQ(session.Connect(), 1) << session.m_pPort->FailureText();
    EXPECT_EQ(ReadText(LockOfPty()), LockText(getpid()));
    session.Disconnect();
    EXPECT_FALSE(std::filesystem::exists(LockOfPty()));
}

class CrashTest : public PortReasonTest, public testing::WithParamInterface<int> {};

// The process ends abnormally while a worker runs: its lock goes with it.
TEST_P(CrashTest, DuringATransferLeavesNoLock)
{
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    // Then the lock is only left for the next opener to find stale.
    if (GetParam() == SIGSEGV)
        GTEST_SKIP() << "the sanitizer handles SIGSEGV itself";
#endif
    home.WriteFile("image.bin", std::string(3000, 'c'));
    ForkedHolder holder(
        [&] {
            // Kept beyond the set-up, for the child's life. The worker then waits in its first
            // message to a target that never handles it.
            static RecordingTarget target;
            static CCommSession session(&target);
            session.m_pPort->SetPort(1);
            return session.Connect() == 1
                && session.StartDownload(home.Path("image.bin").c_str(), PROTOCOL_XMODEM) == 1;
        },
        ForkedHolder::Then::WaitForSignal);
    EXPECT_TRUE(holder.ready());
    EXPECT_EQ(ReadText(LockOfPty()), LockText(holder.pid()));
    const int status = holder.End(GetParam());
    EXPECT_TRUE(WIFSIGNALED(status));
    EXPECT_FALSE(std::filesystem::exists(LockOfPty()));
}

INSTANTIATE_TEST_SUITE_P(Signals, CrashTest, testing::Values(SIGSEGV, SIGABRT),
                         [](const testing::TestParamInfo<int>& info) {
                             return std::string(info.param == SIGSEGV ? "Sigsegv" : "Sigabrt");
                         });
