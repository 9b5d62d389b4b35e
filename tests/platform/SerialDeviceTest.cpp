#include "platform/SerialDevice.h"

#include "tests/support/PtyPair.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <chrono>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <string>
#include <sys/wait.h>
#include <termios.h>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace platform;

// Found by argument lookup, so gtest can compare and print the settings.
namespace platform {

static bool operator==(const LineSettings& a, const LineSettings& b)
{
    return a.baud == b.baud && a.dataBits == b.dataBits && a.stopBits == b.stopBits
        && a.parity == b.parity && a.parityCheck == b.parityCheck;
}

static std::ostream& operator<<(std::ostream& out, const LineSettings& s)
{
    return out << s.baud << ' ' << s.dataBits << s.parity << s.stopBits
               << (s.parityCheck ? " check" : "");
}

}  // namespace platform

namespace {

DCB Line(DWORD baud, BYTE dataBits, BYTE stopBits, BYTE parity, bool parityCheck)
{
    DCB dcb{};
    dcb.DCBlength = sizeof(DCB);
    dcb.BaudRate = baud;
    dcb.fBinary = 1;
    dcb.fParity = parityCheck ? 1 : 0;
    dcb.fDtrControl = DTR_CONTROL_ENABLE;
    dcb.fRtsControl = RTS_CONTROL_ENABLE;
    dcb.ByteSize = dataBits;
    dcb.StopBits = stopBits;
    dcb.Parity = parity;
    return dcb;
}

// A process apart from this one, as another program holding or wanting the port would be.
class ChildProcess {
public:
    // What the child calls once it is set: tells the parent, then waits until Finish.
    using Hold = std::function<void()>;

    // Runs `body` in a forked child; its result becomes the child's exit status.
    explicit ChildProcess(const std::function<int(const Hold&)>& body)
    {
        int ready[2], release[2];
        if (pipe2(ready, O_CLOEXEC) != 0 || pipe2(release, O_CLOEXEC) != 0)
            return;
        m_pid = fork();
        if (m_pid == 0) {
            close(ready[0]);
            close(release[1]);
            _exit(body([&] {
                char byte = 'r';
                if (write(ready[1], &byte, 1) == 1)
                    while (read(release[0], &byte, 1) > 0) {
                    }
            }));
        }
        close(ready[1]);
        close(release[0]);
        m_release = release[1];
        char byte;
        m_ready = read(ready[0], &byte, 1) == 1;
        close(ready[0]);
    }
    ~ChildProcess() { Finish(); }
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    bool ready() const { return m_ready; }

    // Lets the child go on and returns its exit status (-1 when it did not exit normally).
    int Finish()
    {
        if (m_pid <= 0)
            return -1;
        close(m_release);
        int status = 0;
        pid_t pid = m_pid;
        m_pid = 0;
        if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status))
            return -1;
        return WEXITSTATUS(status);
    }

private:
    pid_t m_pid = -1;
    int m_release = -1;
    bool m_ready = false;
};

// Child body: opens the port and holds it until released; 0 when the open succeeded.
std::function<int(const ChildProcess::Hold&)> OpenAndHold(const std::string& path)
{
    return [path](const ChildProcess::Hold& hold) {
        HPORT port = OpenSerialPort(path);
        int result = port != nullptr ? 0 : 1;
        hold();
        CloseSerialPort(port);
        return result;
    };
}

// Ptys of recent kernels force 8 data bits and clear PARENB whatever is set; the other line
// bits (stop bits, PARODD, CMSPAR, INPCK) and the baud rate read back as set.
bool PtyKeepsDataBitsAndParity()
{
    PtyPair probe;
    int fd = open(probe.slavePath().c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    termios tio{};
    if (fd < 0 || tcgetattr(fd, &tio) != 0) {
        ADD_FAILURE() << "cannot look at a pty";
        return false;
    }
    tio.c_cflag = (tio.c_cflag & ~CSIZE) | CS7 | PARENB;
    bool kept = tcsetattr(fd, TCSANOW, &tio) == 0 && tcgetattr(fd, &tio) == 0
        && (tio.c_cflag & (CSIZE | PARENB)) == (CS7 | PARENB);
    close(fd);
    return kept;
}

class SerialDeviceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        port = OpenSerialPort(pty.slavePath());
        ASSERT_NE(port, nullptr);
    }
    void TearDown() override { CloseSerialPort(port); }

    LineSettings Current() const
    {
        LineSettings s{};
        EXPECT_TRUE(QueryLineSettings(SerialFd(port), &s));
        return s;
    }

    // Waits for `count` bytes through the event wait, then reads them. A watchdog ends the
    // wait with a mask change should the bytes never come.
    std::string ReceiveOnPort(std::size_t count)
    {
        EXPECT_TRUE(SetEventMask(port, EV_RXCHAR));
        std::mutex lock;
        std::condition_variable done;
        bool finished = false;
        std::atomic<bool> expired{false};
        std::thread watchdog([&] {
            std::unique_lock<std::mutex> held(lock);
            if (!done.wait_for(held, std::chrono::seconds(20), [&] { return finished; })) {
                expired = true;
                SetEventMask(port, 0);
            }
        });
        std::string got;
        while (got.size() < count && !expired) {
            DWORD events = 0;
            if (!WaitSerialEvent(port, &events))
                break;
            char buffer[256];
            DWORD n = 0;
            EXPECT_TRUE(ReadSerial(port, buffer, sizeof buffer, &n));
            got.append(buffer, n);
        }
        {
            std::lock_guard<std::mutex> held(lock);
            finished = true;
        }
        done.notify_one();
        watchdog.join();
        return got;
    }

    PtyPair pty;
    HPORT port = nullptr;
};

TEST_F(SerialDeviceTest, ConfigurationReadsBack)
{
    struct Case {
        DCB dcb;
        LineSettings expected;
        tcflag_t parityAndStopBits;   // PARODD, CMSPAR, CSTOPB as the device holds them
    };
    const Case cases[] = {
        {Line(115200, 8, ONESTOPBIT, NOPARITY, false), {115200, 8, 1, 'N', false}, 0},
        {Line(14400, 8, ONESTOPBIT, NOPARITY, false), {14400, 8, 1, 'N', false}, 0},
        {Line(9600, 7, ONESTOPBIT, EVENPARITY, false), {9600, 7, 1, 'E', false}, 0},
        {Line(57600, 8, TWOSTOPBITS, ODDPARITY, false), {57600, 8, 2, 'O', false}, PARODD | CSTOPB},
        {Line(19200, 8, ONESTOPBIT, MARKPARITY, true), {19200, 8, 1, 'M', true}, PARODD | CMSPAR},
        {Line(2400, 6, ONESTOPBIT, SPACEPARITY, false), {2400, 6, 1, 'S', false}, CMSPAR},
        {Line(110, 5, TWOSTOPBITS, EVENPARITY, true), {110, 5, 2, 'E', true}, CSTOPB},
    };
    bool keepsFrame = PtyKeepsDataBitsAndParity();
    for (const Case& c : cases) {
        EXPECT_TRUE(ConfigureSerialPort(port, c.dcb)) << c.expected;
        LineSettings expected = c.expected;
        if (!keepsFrame) {
            expected.dataBits = 8;
            expected.parity = 'N';
        }
        EXPECT_EQ(Current(), expected);
        termios tio{};
        ASSERT_EQ(tcgetattr(SerialFd(port), &tio), 0);
        EXPECT_EQ(tio.c_cflag & (PARODD | CMSPAR | CSTOPB), c.parityAndStopBits) << c.expected;
    }
}

TEST_F(SerialDeviceTest, EveryListedBaudRateIsTaken)
{
    for (DWORD baud : {110, 300, 600, 1200, 2400, 4800, 9600, 14400, 19200, 38400, 57600, 115200}) {
        EXPECT_TRUE(ConfigureSerialPort(port, Line(baud, 8, ONESTOPBIT, NOPARITY, false)));
        EXPECT_EQ(Current().baud, baud);
    }
}

TEST_F(SerialDeviceTest, LineIsRawWithoutFlowControl)
{
    ASSERT_TRUE(ConfigureSerialPort(port, Line(115200, 8, ONESTOPBIT, NOPARITY, false)));
    termios tio{};
    ASSERT_EQ(tcgetattr(SerialFd(port), &tio), 0);
    EXPECT_EQ(tio.c_iflag & (IXON | IXOFF | IXANY | ICRNL | INLCR | IGNCR | ISTRIP | INPCK), 0u);
    EXPECT_EQ(tio.c_oflag & OPOST, 0u);
    EXPECT_EQ(tio.c_lflag & (ICANON | ECHO | ISIG | IEXTEN), 0u);
    EXPECT_EQ(tio.c_cflag & (CLOCAL | CREAD), static_cast<tcflag_t>(CLOCAL | CREAD));
    EXPECT_EQ(tio.c_cflag & CRTSCTS, 0u);
    EXPECT_NE(fcntl(SerialFd(port), F_GETFD) & FD_CLOEXEC, 0);
}

TEST_F(SerialDeviceTest, UnsupportedLinesAreRefusedAndChangeNothing)
{
    ASSERT_TRUE(ConfigureSerialPort(port, Line(9600, 8, ONESTOPBIT, NOPARITY, false)));
    const DCB refused[] = {
        Line(9600, 4, ONESTOPBIT, NOPARITY, false), Line(9600, 9, ONESTOPBIT, NOPARITY, false),
        Line(9600, 7, ONE5STOPBITS, NOPARITY, false), Line(9600, 8, 3, NOPARITY, false),
        Line(9600, 8, ONESTOPBIT, 5, false),          Line(0, 8, ONESTOPBIT, NOPARITY, false),
    };
    for (const DCB& dcb : refused) {
        EXPECT_FALSE(ConfigureSerialPort(port, dcb))
            << int(dcb.ByteSize) << ' ' << int(dcb.StopBits) << ' ' << int(dcb.Parity);
        EXPECT_EQ(Current(), (LineSettings{9600, 8, 1, 'N', false}));
    }
}

TEST_F(SerialDeviceTest, SecondOpenFailsWhileHeldFromAnyProcess)
{
    EXPECT_EQ(OpenSerialPort(pty.slavePath()), nullptr);
    ChildProcess child(OpenAndHold(pty.slavePath()));
    EXPECT_EQ(child.Finish(), 1);

    CloseSerialPort(port);
    port = nullptr;
    ChildProcess after(OpenAndHold(pty.slavePath()));
    EXPECT_EQ(after.Finish(), 0);
    port = OpenSerialPort(pty.slavePath());
    EXPECT_NE(port, nullptr);
}

TEST_F(SerialDeviceTest, PortHeldByAnotherProcessIsPresentButNotOpened)
{
    CloseSerialPort(port);
    port = nullptr;
    ChildProcess holder(OpenAndHold(pty.slavePath()));
    ASSERT_TRUE(holder.ready());
    EXPECT_TRUE(ProbeSerialDevice(pty.slavePath()));
    EXPECT_EQ(OpenSerialPort(pty.slavePath()), nullptr);
    EXPECT_EQ(holder.Finish(), 0);
    port = OpenSerialPort(pty.slavePath());
    EXPECT_NE(port, nullptr);
}

TEST_F(SerialDeviceTest, ProbeTellsPresentFromAbsent)
{
    EXPECT_TRUE(ProbeSerialDevice(pty.slavePath()));
    EXPECT_FALSE(ProbeSerialDevice("/dev/nonexistent-vizedo-tty"));
    EXPECT_FALSE(ProbeSerialDevice(""));
}

TEST_F(SerialDeviceTest, BytesMoveBothWays)
{
    ASSERT_TRUE(ConfigureSerialPort(port, Line(115200, 8, ONESTOPBIT, NOPARITY, false)));
    pty.Send(std::string("hello\r\n\x11\x13\x00\xff", 11));
    EXPECT_EQ(ReceiveOnPort(11), std::string("hello\r\n\x11\x13\x00\xff", 11));
    DWORD queued = 9;
    EXPECT_TRUE(InputQueueLength(port, &queued));
    EXPECT_EQ(queued, 0u);
    char buffer[8];
    DWORD n = 9;
    EXPECT_TRUE(ReadSerial(port, buffer, sizeof buffer, &n));
    EXPECT_EQ(n, 0u);

    std::string block(20000, '\0');
    for (std::size_t i = 0; i < block.size(); ++i)
        block[i] = static_cast<char>(i * 7);
    std::vector<unsigned char> received;
    std::thread peer([&] { received = pty.Receive(block.size(), std::chrono::seconds(30)); });
    DWORD written = 0;
    EXPECT_TRUE(WriteSerial(port, block.data(), static_cast<DWORD>(block.size()), &written));
    peer.join();
    EXPECT_EQ(written, block.size());
    EXPECT_EQ(std::string(received.begin(), received.end()), block);
}

TEST_F(SerialDeviceTest, QueueLengthCountsWaitingBytesAndPurgeDropsThem)
{
    pty.Send(std::string(300, 'q'));
    DWORD queued = 0;
    while (InputQueueLength(port, &queued) && queued < 300)
        std::this_thread::yield();
    EXPECT_EQ(queued, 300u);
    EXPECT_TRUE(PurgeSerialPort(port));
    EXPECT_TRUE(InputQueueLength(port, &queued));
    EXPECT_EQ(queued, 0u);
    EXPECT_TRUE(SetDtr(port, true));
    EXPECT_TRUE(SetDtr(port, false));
}

// A worker answers NAK and purges before its next request; the NAK must still reach the peer.
// On a pty an output flush right after the first write to a fresh line drops the byte more
// often than not, so each round takes a new line.
TEST(SerialDevicePurgeTest, KeepsWhatWasJustWrittenAndDropsInput)
{
    for (int round = 0; round < 20; ++round) {
        PtyPair line;
        std::unique_ptr<SerialDevice, decltype(&CloseSerialPort)> port(
            OpenSerialPort(line.slavePath()), &CloseSerialPort);
        ASSERT_NE(port, nullptr);
        line.Send("stale");
        DWORD queued = 0;
        while (InputQueueLength(port.get(), &queued) && queued < 5)
            std::this_thread::yield();
        const unsigned char reply = 0x15;  // NAK
        DWORD written = 0;
        ASSERT_TRUE(WriteSerial(port.get(), &reply, 1, &written));
        ASSERT_TRUE(PurgeSerialPort(port.get()));
        EXPECT_TRUE(InputQueueLength(port.get(), &queued));
        EXPECT_EQ(queued, 0u);
        ASSERT_EQ(line.Receive(1, std::chrono::seconds(30)), std::vector<unsigned char>{reply})
            << "round " << round;
    }
}

TEST_F(SerialDeviceTest, WriteToAStalledLineReturnsTheCountTaken)
{
    // Fill every buffer between here and the peer, which never reads.
    std::string chunk(4096, 'w');
    for (int quietRounds = 0; quietRounds < 2;) {
        if (write(SerialFd(port), chunk.data(), chunk.size()) > 0) {
            quietRounds = 0;
            continue;
        }
        ASSERT_EQ(errno, EAGAIN);
        ++quietRounds;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    DWORD written = 99;
    EXPECT_TRUE(WriteSerial(port, chunk.data(), 20, &written));
    EXPECT_EQ(written, 0u);
}

TEST_F(SerialDeviceTest, EventWaitWakesOnData)
{
    ASSERT_TRUE(SetEventMask(port, EV_RXCHAR));
    std::thread peer([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        pty.Send("x");
    });
    DWORD events = 0;
    // The mask change itself may end the first wait, with no events.
    while (WaitSerialEvent(port, &events) && events == 0) {
    }
    peer.join();
    EXPECT_EQ(events, EV_RXCHAR);
}

TEST_F(SerialDeviceTest, MaskChangeFromAnotherThreadEndsAPendingWait)
{
    struct Case {
        DWORD maskWhileWaiting;
        bool dataArrives;
    };
    // With mask 0 queued bytes are no event; only the mask change ends the wait.
    for (Case c : {Case{EV_RXCHAR, false}, Case{0, true}}) {
        ASSERT_TRUE(SetEventMask(port, c.maskWhileWaiting));
        DWORD events = 9;
        ASSERT_TRUE(WaitSerialEvent(port, &events));   // takes the wake-up of this mask change
        if (c.dataArrives)
            pty.Send("data");
        std::thread stopper([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            SetEventMask(port, 0);
        });
        EXPECT_TRUE(WaitSerialEvent(port, &events));
        stopper.join();
        EXPECT_EQ(events, 0u);
    }
}

TEST_F(SerialDeviceTest, ClosedPeerIsReportedAsLostDevice)
{
    ASSERT_TRUE(SetEventMask(port, EV_RXCHAR));
    DWORD events = 0;
    ASSERT_TRUE(WaitSerialEvent(port, &events));
    // Close the master in place: /dev/null takes its descriptor, which the pair closes later.
    int null = open("/dev/null", O_RDWR | O_CLOEXEC);
    ASSERT_GE(null, 0);
    ASSERT_GE(dup2(null, pty.master()), 0);
    close(null);

    for (int i = 0; i < 3; ++i) {
        EXPECT_FALSE(WaitSerialEvent(port, &events));
        EXPECT_EQ(events, 0u);
    }
    char buffer[8];
    DWORD n = 0;
    EXPECT_FALSE(ReadSerial(port, buffer, sizeof buffer, &n));
    EXPECT_FALSE(InputQueueLength(port, &n));
    EXPECT_FALSE(WriteSerial(port, "x", 1, &n));
    EXPECT_EQ(n, 0u);
}

// Descriptors of this process, each with whether it is closed on exec.
std::vector<std::pair<int, bool>> OpenDescriptors()
{
    std::vector<std::pair<int, bool>> fds;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
        const int fd = std::stoi(entry.path().filename().string());
        const int flags = fcntl(fd, F_GETFD);
        if (flags >= 0)
            fds.emplace_back(fd, (flags & FD_CLOEXEC) != 0);
    }
    return fds;
}

// A forked helper must not keep the port (and its lock) alive, and a closed port leaves
// nothing behind: the wake-up descriptor goes with the device.
TEST(SerialDeviceDescriptors, AreCloseOnExecAndAllReleasedByClose)
{
    PtyPair pty;
    const auto before = OpenDescriptors();
    HPORT port = OpenSerialPort(pty.slavePath());
    ASSERT_NE(port, nullptr);
    const auto open = OpenDescriptors();
    EXPECT_EQ(open.size(), before.size() + 2);
    for (const auto& [fd, cloexec] : open) {
        if (std::find(before.begin(), before.end(), std::make_pair(fd, cloexec)) == before.end()) {
            EXPECT_TRUE(cloexec) << "descriptor " << fd;
        }
    }
    CloseSerialPort(port);
    EXPECT_EQ(OpenDescriptors(), before);
}

}  // namespace
