// A device that goes away under a connected session and comes back, as a USB adapter does when
// it is pulled and plugged in again: the port reads as closed, and the window's refresh
// (Disconnect, then Connect) opens the device again once it is there.
#include "tests/serial/SerialFixture.h"

#include "protocol/Messages.h"
#include "protocol/Status.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <sys/mount.h>
#include <unistd.h>

namespace {

struct Unplug {
    const char* name;
    bool transfer;     // false: between transfers
    bool upload;
    int protocol;
};

void PrintTo(const Unplug& c, std::ostream* os)
{
    *os << c.name;
}

class HotPlugTest : public SessionTest {
protected:
    // What the window does every 5 seconds.
    void Refresh()
    {
        if (!session.m_pPort->m_bOpen) {
            session.Disconnect();
            session.Connect();
        }
    }

    // COM1 leads to a device again: a new line, with the box on its other end.
    PtyPair& PlugInAgain()
    {
        replugged = std::make_unique<PtyPair>();
        home.MapCom(1, replugged->slavePath());
        return *replugged;
    }

    void ExpectPortClosedBecauseLost()
    {
        ASSERT_TRUE(PumpUntil([&] { return session.m_pPort->m_bOpen.load() == 0; },
                              "the port marked closed"));
        const platform::PortFailure failure = session.m_pPort->LastFailure();
        EXPECT_EQ(failure.kind, platform::PortFailureKind::Lost);
        EXPECT_EQ(session.m_pPort->FailureText().rfind("the device was disconnected", 0), 0u)
            << session.m_pPort->FailureText();
    }

    void ExpectIdleAndClosed()
    {
        EXPECT_EQ(session.m_hDownloadThread.load(), nullptr);
        EXPECT_EQ(session.m_hUploadThread.load(), nullptr);
        EXPECT_EQ(session.m_hRecvThread.load(), nullptr);
        EXPECT_EQ(session.m_hFile, nullptr);
        EXPECT_FALSE(session.m_pPort->HoldsDevice());
        EXPECT_EQ(session.m_pPort->m_bOpen.load(), 0);
    }

    // An X-Modem download of an empty file: the box asks once and the worker reports success.
    void ExpectTransferSucceeds(PtyPair& box)
    {
        home.WriteFile("empty.bin", "");
        const std::size_t before = target.Of(UM_TRANSFER_RESULT).size();
        ASSERT_EQ(session.StartDownload(home.Path("empty.bin").c_str(), PROTOCOL_XMODEM), 1);
        box.Send("C");
        ASSERT_TRUE(PumpUntil([&] { return target.Of(UM_TRANSFER_RESULT).size() > before; },
                              "the new transfer's result"));
        EXPECT_EQ(target.Of(UM_TRANSFER_RESULT).back().first, WPARAM{RESULT_SUCCESS});
        ASSERT_TRUE(PumpUntil([&] { return session.m_bReceiving.load() == 1; }, "the receiver"));
    }

    std::unique_ptr<PtyPair> replugged;
};

class UnplugTest : public HotPlugTest, public testing::WithParamInterface<Unplug> {};

}  // namespace

TEST_P(UnplugTest, PortReadsClosedAndReconnectsWhenTheDeviceIsBack)
{
    const Unplug& c = GetParam();
    home.WriteFile("file.bin", std::string(3000, 'u'));
    const std::string path = home.Path("file.bin");
    if (c.transfer) {
        const int started = c.upload ? session.StartUpload(path.c_str(), c.protocol)
                                     : session.StartDownload(path.c_str(), c.protocol);
        ASSERT_EQ(started, 1);
    }
    pty.HangUp();
    ExpectPortClosedBecauseLost();

    // The refresh while the adapter is still out: the transfer ends, the port stays closed
    // and says why.
    Refresh();
    ExpectIdleAndClosed();
    EXPECT_EQ(session.m_pPort->LastFailure().kind, platform::PortFailureKind::NoDevice)
        << session.m_pPort->FailureText();
    if (c.transfer) {
        ASSERT_FALSE(target.Of(UM_TRANSFER_RESULT).empty());
        EXPECT_NE(target.Of(UM_TRANSFER_RESULT).back().first, WPARAM{RESULT_SUCCESS});
        EXPECT_FALSE(ProcessHasOpen(path));
    }

    PtyPair& box = PlugInAgain();
    Refresh();
    ASSERT_EQ(session.m_pPort->m_bOpen.load(), 1);
    EXPECT_EQ(session.m_pPort->LastFailure().kind, platform::PortFailureKind::None);
    EXPECT_EQ(session.m_pPort->FailureText(), "");
    ExpectTransferSucceeds(box);
}

INSTANTIATE_TEST_SUITE_P(
    Moments, UnplugTest,
    testing::Values(Unplug{"BetweenTransfers", false, false, 0},
                    Unplug{"XmodemDownload", true, false, PROTOCOL_XMODEM},
                    Unplug{"YmodemDownload", true, false, PROTOCOL_YMODEM},
                    Unplug{"XmodemUpload", true, true, PROTOCOL_XMODEM},
                    Unplug{"YmodemUpload", true, true, PROTOCOL_YMODEM}),
    [](const testing::TestParamInfo<Unplug>& info) { return std::string(info.param.name); });

// A device node of its own for a pty, at a path of the test's choosing: the pty's node bound
// there. Taking the binding away removes the node from that path, as a USB adapter's node
// (/dev/ttyUSB0) goes when it is pulled; binding another pty there makes it again.
class BoundNode {
public:
    explicit BoundNode(std::string path) : m_path(std::move(path))
    {
        const int fd = open(m_path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
        if (fd >= 0)
            close(fd);
    }
    ~BoundNode() { Remove(); }
    BoundNode(const BoundNode&) = delete;
    BoundNode& operator=(const BoundNode&) = delete;

    bool Bind(const std::string& device)
    {
        m_bound = mount(device.c_str(), m_path.c_str(), nullptr, MS_BIND, nullptr) == 0;
        return m_bound;
    }
    // Detached at once, even while the session still has the device open.
    void Remove()
    {
        if (m_bound && umount2(m_path.c_str(), MNT_DETACH) != 0)
            ADD_FAILURE() << "umount " << m_path << ": " << std::strerror(errno);
        m_bound = false;
    }
    const std::string& path() const { return m_path; }

private:
    std::string m_path;
    bool m_bound = false;
};

TEST_F(HotPlugTest, RemovedNodeIsSeenAndTheSameNameReopens)
{
    BoundNode node(home.Path("ttyVZ0"));
    if (!node.Bind(pty.slavePath()))
        GTEST_SKIP() << "cannot bind a device node here (needs CAP_SYS_ADMIN): " << std::strerror(errno);
    home.MapCom(1, node.path());
    session.Disconnect();
    ASSERT_EQ(session.Connect(), 1) << session.m_pPort->FailureText();

    // The line itself stays up: only the node tells that the device has gone.
    node.Remove();
    ExpectPortClosedBecauseLost();
    EXPECT_EQ(session.m_pPort->LastFailure().detail, "its node was removed");

    PtyPair box;
    ASSERT_TRUE(node.Bind(box.slavePath()));
    Refresh();
    ASSERT_EQ(session.m_pPort->m_bOpen.load(), 1) << session.m_pPort->FailureText();
    ExpectTransferSucceeds(box);
    session.Disconnect();
}
