#include "tests/line/TransferScenario.h"

#include "protocol/Blocks.h"
#include "tests/line/LineRig.h"
#include "tests/xfer/XferRig.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <memory>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

using SteadyClock = std::chrono::steady_clock;

constexpr int kFinishSeconds = 60;      // for the far end to finish after the PC's program
constexpr auto kSettle = std::chrono::milliseconds(500);   // lrzsz flushes its input first
// An unpaced line is as fast as the machine; the port says so, so that a wait for bytes on
// their way sleeps no longer than such a line needs.
constexpr unsigned kUnpacedBaud = 4000000;

std::string ProtocolWord(Protocol protocol)
{
    return protocol == Protocol::Xmodem ? "xmodem" : "ymodem";
}

// The file as its receiver keeps it: exact for Y-Modem; for X-Modem the same up to the
// file's length, then no more than one block of padding.
bool SameData(const std::string& got, const std::string& sent, Protocol protocol)
{
    if (protocol == Protocol::Ymodem)
        return got == sent;
    if (got.size() < sent.size() || got.size() - sent.size() >= LONG_BLOCK ||
        got.compare(0, sent.size(), sent) != 0)
        return false;
    return got.find_first_not_of(static_cast<char>(BLOCK_PAD), sent.size()) == std::string::npos;
}

// A folder of its own for one run, removed with everything in it. The programs are told about
// it through their own environment, never this process's, so that runs may go on side by side.
class ScratchFolder {
public:
    ScratchFolder()
    {
        char pattern[] = "/tmp/vizedo-scenario-XXXXXX";
        if (mkdtemp(pattern) != nullptr)
            m_dir = pattern;
        EXPECT_FALSE(m_dir.empty()) << "mkdtemp failed";
    }
    ~ScratchFolder()
    {
        std::error_code ec;
        if (!m_keep)
            fs::remove_all(m_dir, ec);
    }
    std::string Path(const std::string& name) const { return m_dir + "/" + name; }
    // Left in place as the evidence of a fault: the files, the line's trace.
    void Keep() { m_keep = true; }

private:
    std::string m_dir;
    bool m_keep = false;
};

// A port opened by path for a program's standard input and output.
class PortDescriptor {
public:
    explicit PortDescriptor(const std::string& path)
        : m_fd(open(path.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC))
    {
    }
    ~PortDescriptor()
    {
        if (m_fd >= 0)
            close(m_fd);
    }
    int fd() const { return m_fd; }

private:
    int m_fd;
};

class CScenarioRun {
public:
    explicit CScenarioRun(const Scenario& s) : m_s(s) {}
    Outcome Run();

private:
    std::string Path(const std::string& name) const { return m_folder.Path(name); }
    bool Download() const { return m_s.direction == Direction::Download; }
    std::string SourceName() const { return m_s.protocol == Protocol::Xmodem ? "fw.bin" : "image.wcs"; }

    bool StartBox();
    bool StartLine();
    ChildLaunch PcLaunch(int io) const;
    ChildLaunch FarLrzsz(int io) const;
    ChildLaunch Lrzsz(const std::vector<std::string>& argv, int io, const std::string& dir) const;
    bool RunPc();
    void FinishFar();
    std::string Received() const;
    void Judge();

    const Scenario& m_s;
    ScratchFolder m_folder;
    std::string m_data;
    std::unique_ptr<ChildProcess> m_box;
    LineRig m_line;
    std::unique_ptr<ChildProcess> m_far;
    std::unique_ptr<ChildProcess> m_pc;
    Outcome m_outcome;
};

Outcome CScenarioRun::Run()
{
    m_data = TestData(m_s.size, m_s.protocol == Protocol::Xmodem);
    // A different file for each seed, with the length where the box's X-Modem images keep it.
    for (std::size_t i = 16; i < m_data.size(); ++i)
        m_data[i] = static_cast<char>(m_data[i] ^ (m_s.fileSeed * 131 + i / 7));
    for (const char* folder : {"out", "in", "locks"})
        fs::create_directories(Path(folder));
    WriteWholeFile(Path("out/" + SourceName()), m_data);
    if ((m_s.far == FarEnd::Box && !StartBox()) || !StartLine())
        return m_outcome;
    if (!RunPc()) {
        m_line.Stop();
        return m_outcome;
    }
    m_outcome.ran = true;
    FinishFar();
    m_line.Stop();
    m_outcome.dataPhase =
        MeasureDataPhase(Path("trace"), Download() ? "a>b" : "b>a");
    Judge();
    return m_outcome;
}

bool CScenarioRun::StartBox()
{
    ChildLaunch launch;
    launch.argv = {VIZEDO_BOX_PATH, "--link", Path("box"), "--quiet", "1000"};
    if (Download())
        launch.argv.insert(launch.argv.end(), {"--store", Path("store")});
    else
        launch.argv.insert(launch.argv.end(), {"--send", Path("out/" + SourceName()),
                                               "--send-protocol", ProtocolWord(m_s.protocol)});
    m_box = std::make_unique<ChildProcess>(launch);
    return PollChild(*m_box, 30, [this] { return m_box->Stdout().starts_with("ready "); });
}

bool CScenarioRun::StartLine()
{
    std::vector<std::string> args = {"--a", Path("pc"), "--trace", Path("trace"),
                                     "--baud", std::to_string(m_s.baud)};
    if (m_s.far == FarEnd::Box)
        args.insert(args.end(), {"--b-device", Path("box")});
    else
        args.insert(args.end(), {"--b", Path("far")});
    args.insert(args.end(), m_s.lineArgs.begin(), m_s.lineArgs.end());
    return m_line.Start(args);
}

ChildLaunch CScenarioRun::Lrzsz(const std::vector<std::string>& argv, int io,
                                const std::string& dir) const
{
    ChildLaunch launch;
    launch.argv = argv;
    launch.argv[0] = "/usr/bin/" + argv[0];
    launch.workDir = dir;
    launch.io = io;
    launch.env.push_back(std::string("LD_PRELOAD=") + LRZSZ_SHIM_PATH);
    return launch;
}

ChildLaunch CScenarioRun::PcLaunch(int io) const
{
    const bool x = m_s.protocol == Protocol::Xmodem;
    if (m_s.pc == PcTool::Lrzsz) {
        if (Download())
            return Lrzsz({x ? "sx" : "sb", "-k", SourceName()}, io, Path("out"));
        return Lrzsz(x ? std::vector<std::string>{"rx", "-c", "dump.bin"} : std::vector<std::string>{"rb"},
                     io, Path("in"));
    }
    ChildLaunch launch;
    const std::string target = Download() ? Path("out/" + SourceName())
                                          : Path(x ? "in/dump" : "in");
    launch.argv = {VIZEDO_XFER_PATH, Download() ? "download" : "upload", "--protocol",
                   ProtocolWord(m_s.protocol), "--device", Path("pc"),
                   "--baud", std::to_string(m_s.baud == 0 ? kUnpacedBaud : m_s.baud), target};
    launch.env = m_s.pcEnv;
    launch.env.insert(launch.env.end(), {"VIZEDO_HOME=" + Path("."), "VIZEDO_LOCK_DIR=" + Path("locks")});
    if (m_s.clockSpeed > 1)
        launch.env.push_back("VIZEDO_CLOCK_SPEED=" + std::to_string(m_s.clockSpeed));
    return launch;
}

ChildLaunch CScenarioRun::FarLrzsz(int io) const
{
    const bool x = m_s.protocol == Protocol::Xmodem;
    if (Download())
        return Lrzsz(x ? std::vector<std::string>{"rx", "-c", "-U", SourceName()}
                       : std::vector<std::string>{"rb"},
                     io, Path("in"));
    return Lrzsz({x ? "sx" : "sb", "-k", SourceName()}, io, Path("out"));
}

// Downloads start with the PC's sender, which waits for the receiver's request; uploads with
// the far end's sender, which must be listening before the PC's receiver asks. False when an
// lrzsz end's port could not be opened, and nothing ran.
bool CScenarioRun::RunPc()
{
    PortDescriptor pcPort(m_s.pc == PcTool::Lrzsz ? Path("pc") : "/dev/null");
    std::unique_ptr<PortDescriptor> farPort;
    if (m_s.far == FarEnd::Lrzsz)
        farPort = std::make_unique<PortDescriptor>(Path("far"));
    if (pcPort.fd() < 0 || (farPort != nullptr && farPort->fd() < 0)) {
        m_outcome.detail = std::string("a port of the line could not be opened: ") + std::strerror(errno);
        return false;
    }
    const auto startFar = [&] {
        if (farPort != nullptr)
            m_far = std::make_unique<ChildProcess>(FarLrzsz(farPort->fd()));
    };
    if (!Download()) {
        startFar();
        std::this_thread::sleep_for(kSettle);
    }
    const auto start = SteadyClock::now();
    m_pc = std::make_unique<ChildProcess>(PcLaunch(m_s.pc == PcTool::Lrzsz ? pcPort.fd() : -1));
    if (Download()) {
        // A request that arrives before vizedo-xfer has its port open goes with the purge of
        // the open; lrzsz would ask again only ten seconds later. Its lock file says it is open.
        if (m_s.pc == PcTool::Vizedo)
            PollChild(*m_pc, 30, [this] { return !fs::is_empty(Path("locks")); });
        startFar();
    }
    m_outcome.status = m_pc->Wait(m_s.guardSeconds);
    m_outcome.seconds = std::chrono::duration<double>(SteadyClock::now() - start).count();
    const rusage& usage = m_pc->Usage();
    m_outcome.cpuSeconds = usage.ru_utime.tv_sec + usage.ru_stime.tv_sec +
                           (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    m_outcome.hung = m_outcome.status < 0;
    m_outcome.succeeded = m_outcome.status == 0;
    return true;
}

// The far end finishes what the PC's program left: rx waits for the EOT that vizedo-xfer's
// X-Modem download never sends, the box stores a download once it is over.
void CScenarioRun::FinishFar()
{
    const bool xmodemDownload = Download() && m_s.protocol == Protocol::Xmodem;
    if (m_far != nullptr) {
        if (xmodemDownload && m_s.pc == PcTool::Vizedo && m_outcome.succeeded) {
            PortDescriptor pc(Path("pc"));
            const unsigned char eot = EOT;
            EXPECT_EQ(write(pc.fd(), &eot, 1), 1);
        }
        if (m_outcome.succeeded)
            PollChild(*m_far, kFinishSeconds, [] { return false; });
        if (!m_far->Exited())
            m_far->Signal(SIGKILL);
        m_far->Wait(kFinishSeconds);
    }
    if (m_box != nullptr) {
        if (Download() && m_outcome.succeeded)
            PollChild(*m_box, kFinishSeconds, [this] {
                return m_box->Stdout().find("transfer ") != std::string::npos;
            });
        m_box->Signal(SIGTERM);
        m_box->Wait(kFinishSeconds);
    }
}

// Where the receiver kept the file.
std::string CScenarioRun::Received() const
{
    const bool x = m_s.protocol == Protocol::Xmodem;
    if (Download() && m_s.far == FarEnd::Box)
        return Path(x ? "store/xmodem-1.bin" : "store/" + SourceName());
    if (Download())
        return Path("in/" + SourceName());
    return Path(x ? "in/dump.bin" : "in/" + SourceName());
}

void CScenarioRun::Judge()
{
    const std::string path = Received();
    // An empty X-Modem image makes no block, so nothing may be kept at all.
    const bool present = fs::exists(path);
    m_outcome.identical = present ? SameData(ReadWholeFile(path), m_data, m_s.protocol)
                                  : m_data.empty() && m_s.protocol == Protocol::Xmodem;
    const bool ymodemUpload = !Download() && m_s.protocol == Protocol::Ymodem;
    m_outcome.leftovers = ymodemUpload && !m_outcome.succeeded && !fs::is_empty(Path("in"));
    if (!m_outcome.succeeded || !m_outcome.identical)
        m_outcome.detail = "status " + std::to_string(m_outcome.status) + ": " + m_pc->Stderr() +
                           (m_box != nullptr ? m_box->Stdout() : "");
    const bool faulty = (m_outcome.succeeded && !m_outcome.identical) || m_outcome.leftovers ||
                        m_outcome.hung;
    if (faulty || (m_s.keepFailed && !m_outcome.succeeded)) {
        m_folder.Keep();
        m_outcome.detail += "\nkept in " + Path("");
    }
}

}  // namespace

Outcome RunScenario(const Scenario& scenario)
{
    return CScenarioRun(scenario).Run();
}

std::string TransferName(Direction direction, Protocol protocol)
{
    return std::string(protocol == Protocol::Xmodem ? "X-Modem" : "Y-Modem") +
           (direction == Direction::Download ? " download" : " upload");
}
