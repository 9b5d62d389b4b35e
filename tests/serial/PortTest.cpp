// Opening and closing the port through dosdevices, exclusive use, and the port probes.
#include "tests/serial/SerialFixture.h"

#include "platform/ComPorts.h"
#include "serial/PortProbe.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

namespace {

// Starts from the default line and replaces five fields; parityCheck goes to fParity, so Line(110,
// 8, NOPARITY, ONESTOPBIT, 1) asks for a check with no parity bit.
DCB Line(DWORD baud, BYTE byteSize, BYTE parity, BYTE stopBits, DWORD parityCheck = 0)
{
    DCB dcb = g_dcbDefault;
    dcb.BaudRate = baud;
    dcb.ByteSize = byteSize;
    dcb.Parity = parity;
    dcb.StopBits = stopBits;
    dcb.fParity = parityCheck;
    return dcb;
}

// Reads what the device itself reports through the open handle's descriptor, so the port must be
// open; a failed query adds a non-fatal failure and returns zeroed settings.
platform::LineSettings ReadBack(const CCommPort& port)
{
    platform::LineSettings s{};
    EXPECT_TRUE(platform::QueryLineSettings(platform::SerialFd(port.m_hPort), &s));
    return s;
}

// Runs `body` in a child process and returns its exit status.
template <typename Body>
int InChild(Body body)
{
    // The child leaves through _exit, which skips atexit handlers and stdio flushes, with body's
    // result as its exit code. A child killed by a signal gives -1, so a crash is never read as 0
    // or 1.
    const pid_t pid = fork();
    if (pid == 0)
        _exit(body());
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Opening in a separate process tests exclusive use across processes; the result is Open's 1 or 0.
int OpensInChild(int n)
{
    return InChild([n] {
        CCommPort other;
        other.SetPort(n);
        return other.Open();
    });
}

// Another process holding COM `n` until destroyed.
class Holder {
public:
    // The child opens COM n and writes one byte on ready, '1' if Open succeeded, then blocks on
    // release, which is never written. The constructor waits for that byte, so held() tells the
    // state after the child's open.
    explicit Holder(int n)
    {
        int ready[2], release[2];
        if (pipe(ready) != 0 || pipe(release) != 0) {
            ADD_FAILURE() << "pipe failed";
            return;
        }
        m_pid = fork();
        if (m_pid == 0) {
            // Each side closes the ends it does not use; with the child holding no write end of
            // release, the destructor's close is what makes the child's read return.
            close(ready[0]);
            close(release[1]);
            CCommPort port;
            port.SetPort(n);
            const char opened = port.Open() ? '1' : '0';
            (void)!write(ready[1], &opened, 1);
            char done;
            (void)!read(release[0], &done, 1);   // returns when the parent closes its end
            _exit(0);
        }
        close(ready[1]);
        close(release[0]);
        m_release = release[1];
        char opened = '0';
        // If the child dies before writing, read returns 0 and the port counts as not held.
        m_held = read(ready[0], &opened, 1) == 1 && opened == '1';
        close(ready[0]);
    }
    // Releasing the child ends it and so closes its port; waitpid reaps it, so the port is free
    // once the Holder is gone.
    ~Holder()
    {
        close(m_release);
        waitpid(m_pid, nullptr, 0);
    }
    Holder(const Holder&) = delete;
    Holder& operator=(const Holder&) = delete;
    bool held() const { return m_held; }

private:
    pid_t m_pid = -1;
    int m_release = -1;
    bool m_held = false;
};

// Some kernels keep only 8 data bits and no parity on a pty, whatever is asked.
bool PtyKeepsSevenEvenBits(const std::string& path)
{
    // O_NOCTTY keeps the pty from becoming the test's controlling terminal and O_NONBLOCK keeps
    // open from waiting. It asks for seven data bits with even parity (PARODD cleared), reads the
    // flags back, and restores the saved settings either way.
    const int fd = open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    termios saved{}, tio{}, got{};
    bool kept = false;
    if (tcgetattr(fd, &saved) == 0) {
        tio = saved;
        tio.c_cflag = (tio.c_cflag & ~(CSIZE | PARODD)) | CS7 | PARENB;
        kept = tcsetattr(fd, TCSANOW, &tio) == 0 && tcgetattr(fd, &got) == 0 &&
               (got.c_cflag & CSIZE) == CS7 && (got.c_cflag & PARENB) != 0;
        tcsetattr(fd, TCSANOW, &saved);
    }
    close(fd);
    return kept;
}

// expected is what QueryLineSettings should report: baud, data bits, stop bits, parity letter and
// whether input parity is checked, e.g. Default is 115200, 8, 1, 'N', no check.
struct LineCase {
    const char* name;
    DCB dcb;
    platform::LineSettings expected;
};

void PrintTo(const LineCase& c, std::ostream* os)
{
    *os << c.name;
}

class LineSettingsTest : public SerialTest, public testing::WithParamInterface<LineCase> {};

}  // namespace

TEST_P(LineSettingsTest, OpenAppliesTheConfiguration)
{
    const LineCase& c = GetParam();
    // Where the pty forces 8 data bits without parity, the rest of the frame is still checked
    // here; the parity bits themselves are checked against the raw flags in the platform tests.
    const bool framesKept = PtyKeepsSevenEvenBits(pty.slavePath());
    CCommPort port;
    ASSERT_EQ(port.SetPortConfig(1, c.dcb), 1);
    ASSERT_EQ(port.Open(), 1);
    const platform::LineSettings s = ReadBack(port);
    EXPECT_EQ(s.baud, c.expected.baud);
    EXPECT_EQ(s.stopBits, c.expected.stopBits);
    EXPECT_EQ(s.parityCheck, c.expected.parityCheck);
    if (framesKept) {
        EXPECT_EQ(s.dataBits, c.expected.dataBits);
        EXPECT_EQ(s.parity, c.expected.parity);
    }
    EXPECT_EQ(port.Close(), 1);
}

// CheckWithoutParity expects the check on though no parity bit is sent; Mark and Space use the 'M'
// and 'S' letters. Each case's name becomes its test name.
INSTANTIATE_TEST_SUITE_P(
    Lines, LineSettingsTest,
    testing::Values(
        LineCase{"Default", g_dcbDefault, {115200, 8, 1, 'N', false}},
        LineCase{"Baud14400", Line(14400, 8, NOPARITY, ONESTOPBIT), {14400, 8, 1, 'N', false}},
        LineCase{"EightNoneTwo", Line(1200, 8, NOPARITY, TWOSTOPBITS), {1200, 8, 2, 'N', false}},
        LineCase{"CheckWithoutParity", Line(110, 8, NOPARITY, ONESTOPBIT, 1),
                 {110, 8, 1, 'N', true}},
        LineCase{"SevenEvenOne", Line(9600, 7, EVENPARITY, ONESTOPBIT), {9600, 7, 1, 'E', false}},
        LineCase{"EightOddTwo", Line(19200, 8, ODDPARITY, TWOSTOPBITS), {19200, 8, 2, 'O', false}},
        LineCase{"Mark", Line(38400, 7, MARKPARITY, ONESTOPBIT), {38400, 7, 1, 'M', false}},
        LineCase{"Space", Line(600, 5, SPACEPARITY, ONESTOPBIT), {600, 5, 1, 'S', false}},
        LineCase{"ParityCheck", Line(115200, 8, EVENPARITY, ONESTOPBIT, 1),
                 {115200, 8, 1, 'E', true}}),
    [](const testing::TestParamInfo<LineCase>& info) { return std::string(info.param.name); });

// A second Open on an open port keeps the same handle, and Close succeeds on the open port and
// again once it is closed.
TEST_F(SerialTest, OpenOnAnOpenPortKeepsTheDevice)
{
    CCommPort port;
    port.SetPort(1);
    ASSERT_EQ(port.Open(), 1);
    const platform::HPORT first = port.m_hPort;
    EXPECT_EQ(port.Open(), 1);
    EXPECT_EQ(port.m_hPort, first);
    EXPECT_EQ(port.Close(), 1);
    EXPECT_EQ(port.m_hPort, nullptr);
    EXPECT_EQ(port.m_bOpen, 0);
    EXPECT_EQ(port.Close(), 1);
}

TEST_F(SerialTest, OpenWithoutAPortFails)
{
    CCommPort port;
    EXPECT_EQ(port.Open(), 0);
    EXPECT_EQ(port.m_hPort, nullptr);
    EXPECT_EQ(port.m_bOpen, 0);
}

TEST_F(SerialTest, OpenOfAMissingDeviceFails)
{
    home.MapCom(2, home.Path("no-such-device"));
    CCommPort port;
    port.SetPort(2);
    EXPECT_EQ(port.Open(), 0);
    EXPECT_EQ(port.m_hPort, nullptr);
    EXPECT_EQ(port.m_bOpen, 0);
}

// On a port never opened, every primitive returns 0.
TEST_F(SerialTest, ClosedPortPrimitivesDoNothing)
{
    CCommPort port;
    DWORD count = 99, errors = 0;
    COMSTAT status{};
    unsigned char byte = 0;
    EXPECT_EQ(port.Read(&byte, 1, &count), 0);
    EXPECT_EQ(port.Write(&byte, 1, &count), 0);
    EXPECT_EQ(port.SetMask(EV_RXCHAR), 0);
    EXPECT_EQ(port.WaitEvent(&count), 0);
    EXPECT_EQ(port.ClearError(&errors, &status), 0);
    EXPECT_EQ(port.Purge(), 0);
}

TEST_F(SerialTest, SecondOpenerFailsWhileHeldAndSucceedsAfterClose)
{
    CCommPort port;
    port.SetPort(1);
    ASSERT_EQ(port.Open(), 1);
    EXPECT_EQ(OpensInChild(1), 0);
    port.Close();
    EXPECT_EQ(OpensInChild(1), 1);
}

// The probe only checks that the device is there, so a port another process holds still probes as
// 1 while Connect fails; leaving the block destroys the Holder, and a new session then connects.
TEST_F(SerialTest, PortHeldByAnotherProcessIsPresentButWillNotOpen)
{
    {
        Holder holder(1);
        ASSERT_TRUE(holder.held());
        EXPECT_EQ(ProbePort(1), 1);
        CCommSession session(nullptr);
        session.m_pPort->SetPort(1);
        EXPECT_EQ(session.Connect(), 0);
        EXPECT_EQ(session.m_pPort->m_bOpen, 0);
    }
    CCommSession session(nullptr);
    session.m_pPort->SetPort(1);
    EXPECT_EQ(session.Connect(), 1);
}

TEST_F(SerialTest, ProbeTellsPresentFromAbsent)
{
    home.MapCom(2, home.Path("no-such-device"));
    // COM1 probes as present, COM2's missing path as absent, and 0 and -1 are absent too.
    EXPECT_EQ(ProbePort(1), 1);
    EXPECT_EQ(ProbePort(2), 0);
    EXPECT_EQ(ProbePort(0), 0);
    EXPECT_EQ(ProbePort(-1), 0);
}

TEST_F(SerialTest, ProbeAllPortsFillsTheTableOnce)
{
    // COM3..COM9 are pointed at missing nodes so that the machine's own ports stay untouched.
    for (int n = 3; n <= 9; ++n)
        platform::SetComDeviceOverride(n, home.Path("missing"));
    home.MapCom(2, home.Path("no-such-device"));
    // Filling every entry with 7 and clearing g_bPortsProbed means the first session's constructor
    // must write each of the ten entries; only index 1 ends at 1.
    for (int& avail : g_bPortAvail)
        avail = 7;
    g_bPortsProbed = 0;

    CCommSession first(nullptr);
    const std::vector<int> expected{0, 1, 0, 0, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(std::vector<int>(std::begin(g_bPortAvail), std::end(g_bPortAvail)), expected);
    EXPECT_EQ(g_bPortsProbed, 1);

    // COM2 now leads to a real device, yet its entry stays 0: with g_bPortsProbed set, the second
    // session does not probe again.
    home.MapCom(2, pty.slavePath());
    CCommSession second(nullptr);
    EXPECT_EQ(g_bPortAvail[2], 0);

    for (int n = 3; n <= 9; ++n)
        platform::SetComDeviceOverride(n, "");
}

TEST_F(SerialTest, PortAndConfigChangesWhileOpen)
{
    CCommPort port;
    port.SetPort(1);
    ASSERT_EQ(port.Open(), 1);

    // While open, moving to another port is refused, and SetPortConfig for another port changes
    // neither the port nor the stored line, which stays at 115200 baud on the device too.
    EXPECT_EQ(port.SetPort(2), 0);
    EXPECT_EQ(port.m_nPort, 1);
    const DCB slow = Line(9600, 8, NOPARITY, TWOSTOPBITS);
    EXPECT_EQ(port.SetPortConfig(2, slow), 0);
    EXPECT_EQ(port.m_nPort, 1);
    EXPECT_EQ(port.m_dcb.BaudRate, 115200u);
    EXPECT_EQ(ReadBack(port).baud, 115200u);

    // The same port with a new line is applied to the open device at once.
    EXPECT_EQ(port.SetPortConfig(1, slow), 1);
    EXPECT_EQ(ReadBack(port).baud, 9600u);
    EXPECT_EQ(ReadBack(port).stopBits, 2u);

    // Four data bits are refused by SetConfig and SetPortConfig alike; m_dcb keeps the last
    // accepted line, slow's 8 bits and two stop bits.
    const DCB bad = Line(9600, 4, NOPARITY, ONESTOPBIT);
    EXPECT_EQ(port.SetConfig(bad), 0);
    EXPECT_EQ(port.SetPortConfig(1, bad), 0);
    EXPECT_EQ(port.m_dcb.ByteSize, 8);
    EXPECT_EQ(port.m_dcb.StopBits, TWOSTOPBITS);
    EXPECT_EQ(port.SetConfig(g_dcbDefault), 1);
    EXPECT_EQ(ReadBack(port).baud, 115200u);
    port.Close();

    // Closed, anything goes: the device is only asked at the next open.
    EXPECT_EQ(port.SetPortConfig(5, bad), 1);
    EXPECT_EQ(port.m_nPort, 5);
    EXPECT_EQ(port.m_dcb.ByteSize, 4);
}

TEST_F(SerialTest, RejectedLineMakesConnectFailAndLeavesThePortClosed)
{
    // LoadSettings stores DataBits=4, but Connect refuses it and leaves no handle and no receiver
    // thread; the child's successful open shows the device was let go.
    home.WriteFile("Serial.ini", "[COM]\nId=1\nDataBits=4\n");
    CCommSession session(nullptr);
    session.LoadSettings("Serial.ini");
    EXPECT_EQ(session.m_pPort->m_dcb.ByteSize, 4);
    EXPECT_EQ(session.Connect(), 0);
    EXPECT_EQ(session.m_pPort->m_bOpen, 0);
    EXPECT_EQ(session.m_pPort->m_hPort, nullptr);
    EXPECT_EQ(session.m_hRecvThread.load(), nullptr);
    EXPECT_EQ(OpensInChild(1), 1);
}

TEST_F(SerialTest, LoadSettingsKeepsThePortOfAnOpenSessionAndAppliesTheLine)
{
    CCommSession session(nullptr);
    session.m_pPort->SetPort(1);
    ASSERT_EQ(session.Connect(), 1);
    // With the session open, Id=3 is ignored while BaudRate=4800 reaches the open device.
    home.WriteFile("Serial.ini", "[COM]\nId=3\nBaudRate=4800\n");
    session.LoadSettings("Serial.ini");
    EXPECT_EQ(session.m_pPort->m_nPort, 1);
    EXPECT_EQ(ReadBack(*session.m_pPort).baud, 4800u);
}

TEST_F(SerialTest, ConnectAndDisconnect)
{
    CCommSession session(nullptr);
    session.m_pPort->SetPort(1);
    // Disconnect on a session never connected still returns 1; a second Connect keeps the same
    // receiver thread.
    EXPECT_EQ(session.Disconnect(), 1);
    ASSERT_EQ(session.Connect(), 1);
    EXPECT_EQ(session.m_pPort->m_bOpen, 1);
    EXPECT_NE(session.m_hRecvThread.load(), nullptr);
    EXPECT_EQ(session.m_bReceiving.load(), 1);
    const platform::HTHREAD receiver = session.m_hRecvThread.load();
    EXPECT_EQ(session.Connect(), 1);
    EXPECT_EQ(session.m_hRecvThread.load(), receiver);

    // After Disconnect the receiver handle is cleared and m_bReceiving is 0, and another process
    // can open COM1.
    EXPECT_EQ(session.Disconnect(), 1);
    EXPECT_EQ(session.m_pPort->m_bOpen, 0);
    EXPECT_EQ(session.m_hRecvThread.load(), nullptr);
    EXPECT_EQ(session.m_bReceiving.load(), 0);
    EXPECT_EQ(OpensInChild(1), 1);
}
