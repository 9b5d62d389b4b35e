// vizedo-xfer as a bench: several simulated boxes at once, each misbehaving or not, and what
// the report, the summary and the exit status make of them.
#include "tests/box/BoxRig.h"
#include "tests/support/ForkedHolder.h"
#include "tests/xfer/XferRig.h"
#include "tools/vizedo-xfer/Sha256.h"
#include "tools/vizedo-xfer/XferResult.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <map>
#include <sstream>
#include <sys/file.h>
#include <unistd.h>

namespace {

constexpr int kGuardSeconds = 120;

// Boxes as COM numbers of one private config dir, each its own vizedo-box.
class BenchRig {
public:
    const TestHome& home() const { return m_home; }
    std::string Store(int com) const { return m_home.Path("store-" + std::to_string(com)); }
    std::string Device(int com) const { return m_home.Path("dosdevices/com" + std::to_string(com)); }

    bool StartBox(int com, const std::vector<std::string>& args)
    {
        ChildLaunch launch;
        launch.argv = {VIZEDO_BOX_PATH, "--com", std::to_string(com), "--store", Store(com)};
        launch.argv.insert(launch.argv.end(), args.begin(), args.end());
        launch.env.push_back("VIZEDO_HOME=" + m_home.dir());
        auto box = std::make_unique<ChildProcess>(launch);
        const std::string ready = "ready " + Device(com) + "\n";
        ChildProcess& started = *box;
        m_boxes[com] = std::move(box);
        const bool ok = PollChild(started, 30, [&] { return started.Stdout() == ready; });
        EXPECT_TRUE(ok) << started.Stdout() << started.Stderr();
        return ok;
    }
    ChildProcess& box(int com) { return *m_boxes.at(com); }
    // The "transfer" lines box `com` printed so far.
    std::vector<std::string> Transfers(int com)
    {
        std::vector<std::string> lines;
        std::istringstream in(box(com).Stdout());
        for (std::string line; std::getline(in, line);) {
            if (line.starts_with("transfer "))
                lines.push_back(line);
        }
        return lines;
    }

    ChildLaunch Xfer(const std::vector<std::string>& args) const
    {
        ChildLaunch launch;
        launch.argv = {VIZEDO_XFER_PATH};
        launch.argv.insert(launch.argv.end(), args.begin(), args.end());
        launch.env.push_back("VIZEDO_HOME=" + m_home.dir());
        return launch;
    }

private:
    TestHome m_home;
    std::map<int, std::unique_ptr<ChildProcess>> m_boxes;
};

// The report's lines by port, each as its text.
std::map<int, std::string> ReportByPort(const std::string& path, std::size_t* lines)
{
    std::map<int, std::string> byPort;
    std::istringstream in(ReadWholeFile(path));
    *lines = 0;
    for (std::string line; std::getline(in, line); ++*lines) {
        const std::size_t at = line.find("\"port\":");
        if (at != std::string::npos)
            byPort[std::atoi(line.c_str() + at + 7)] = line;
    }
    return byPort;
}

// What another program does that holds a port: opens the device and takes its lock.
std::function<bool()> LockDevice(const std::string& device)
{
    return [device] {
        const int fd = open(device.c_str(), O_RDWR | O_NOCTTY);
        return fd >= 0 && flock(fd, LOCK_EX | LOCK_NB) == 0;
    };
}

bool Has(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

}  // namespace

// A box that refuses a block to the limit, and one that never answers, fail their ports alone:
// the others deliver the file byte for byte, and the report, the summary and the exit status
// (the first failed port's) say exactly that.
TEST(Bench, OneFailingBoxFailsItsPortOnly)
{
    BenchRig rig;
    const std::string data = TestData(5000);
    WriteWholeFile(rig.home().Path("fw.wcs"), data);
    ASSERT_TRUE(rig.StartBox(1, {}));
    ASSERT_TRUE(rig.StartBox(2, {"--nak-block", "2:59"}));
    ASSERT_TRUE(rig.StartBox(3, {}));
    ASSERT_TRUE(rig.StartBox(4, {"--mute"}));
    const std::string report = rig.home().Path("r.jsonl");
    ChildProcess xfer(rig.Xfer({"download", "--protocol", "ymodem", "--ports", "1-4", "--report",
                                report, "--start-timeout", "2", rig.home().Path("fw.wcs")}));
    ASSERT_EQ(xfer.Wait(kGuardSeconds), EXIT_XFER_NO_DATA) << xfer.Stderr() << xfer.Stdout();

    std::size_t lines = 0;
    auto rows = ReportByPort(report, &lines);
    EXPECT_EQ(lines, 4u);
    const std::string sha = FileSha256(rig.home().Path("fw.wcs"));
    for (int com : {1, 3}) {
        EXPECT_EQ(ReadWholeFile(rig.Store(com) + "/fw.wcs"), data) << com;
        EXPECT_TRUE(Has(rows[com], "\"bytes\":5000,\"sha256\":\"" + sha +
                                       "\",\"result\":\"Download Success!!\",\"status\":0,"))
            << rows[com];
    }
    EXPECT_TRUE(Has(rows[2], "\"sha256\":null,\"result\":\"No Send Data\",\"status\":12,"))
        << rows[2];
    // 59 refusals: 58 sends again, and then the worker gives up.
    EXPECT_TRUE(Has(rows[2], "\"retries\":58,")) << rows[2];
    EXPECT_TRUE(Has(rows[2], "\"device\":\"" + std::filesystem::canonical(rig.Device(2)).string()))
        << rows[2];
    EXPECT_TRUE(Has(rows[4], "\"bytes\":0,\"sha256\":null,\"result\":\"SetTop Power Off and On\","
                             "\"status\":10,")) << rows[4];
    const std::string summary = xfer.Stdout();
    EXPECT_TRUE(Has(summary, "COM2 failed: No Send Data (status 12)\n")) << summary;
    EXPECT_TRUE(Has(summary, "COM4 failed: SetTop Power Off and On (status 10)\n")) << summary;
    EXPECT_TRUE(Has(summary, "the box did not start within 2 s\n")) << summary;
    EXPECT_TRUE(Has(summary, "2 of 4 ports failed: COM2, COM4\n")) << summary;
    // Not a terminal: one line per event, each naming its port.
    EXPECT_TRUE(Has(xfer.Stderr(), "COM1: Download Success!!\n")) << xfer.Stderr();
    EXPECT_TRUE(Has(xfer.Stderr(), "COM2: No Send Data\n")) << xfer.Stderr();
}

// A box switched off in the middle fails its port with the lost line's status and reason; the
// other port finishes.
TEST(Bench, UnpluggedBoxFailsItsPortOnly)
{
    BenchRig rig;
    ASSERT_TRUE(rig.StartBox(1, {"--sample-size", "4000", "--baud", "38400"}));
    ASSERT_TRUE(rig.StartBox(2, {"--sample-size", "40000", "--baud", "9600"}));
    const std::string folder = rig.home().Path("up");
    ChildProcess xfer(rig.Xfer({"upload", "--protocol", "ymodem", "--ports", "1,2", folder}));
    ASSERT_TRUE(AwaitStderr(xfer, "COM2: 4096 / 40000", kGuardSeconds)) << xfer.Stderr();
    rig.box(2).Signal(SIGKILL);
    EXPECT_EQ(xfer.Wait(kGuardSeconds), EXIT_XFER_LINE_LOST) << xfer.Stderr();
    EXPECT_EQ(ReadWholeFile(folder + "/COM1/sample.bin").size(), 4000u);
    EXPECT_EQ(FolderEntries(folder + "/COM2"), std::vector<std::string>{});
    EXPECT_TRUE(Has(xfer.Stdout(), "COM2 failed: Line lost (status 7)\n")) << xfer.Stdout();
    EXPECT_TRUE(Has(xfer.Stdout(), ") was lost: ")) << xfer.Stdout();
}

// A port another program holds is reported with its reason at once; the others run.
TEST(Bench, HeldPortIsReportedAndTheOthersRun)
{
    BenchRig rig;
    WriteWholeFile(rig.home().Path("fw.wcs"), TestData(3000));
    ASSERT_TRUE(rig.StartBox(1, {}));
    ASSERT_TRUE(rig.StartBox(2, {}));
    const std::string device = std::filesystem::canonical(rig.Device(2)).string();
    ForkedHolder holder(LockDevice(device), ForkedHolder::Then::WaitForSignal);
    ASSERT_TRUE(holder.ready());
    ChildProcess xfer(rig.Xfer({"download", "--protocol", "ymodem", "--ports", "1-2",
                                rig.home().Path("fw.wcs")}));
    EXPECT_EQ(xfer.Wait(kGuardSeconds), EXIT_XFER_PORT) << xfer.Stderr();
    EXPECT_EQ(rig.Transfers(1).size(), 1u);
    EXPECT_TRUE(Has(xfer.Stderr(), "COM2: COM2 (" + rig.Device(2) +
                                       ") could not be opened: held by another program"))
        << xfer.Stderr();
    EXPECT_TRUE(Has(xfer.Stdout(), "COM2 failed: Port not opened (status 3)\n  COM2 ("))
        << xfer.Stdout();
}

// --repeat --count 2: each port flashes two boxes. The box on COM1 is switched off after its
// first and on again: the port waits for it without counting the gap as a box.
TEST(Bench, RepeatFlashesCountBoxesPerPortAndFollowsARestartedBox)
{
    BenchRig rig;
    const std::string data = TestData(2000);
    WriteWholeFile(rig.home().Path("fw.wcs"), data);
    ASSERT_TRUE(rig.StartBox(1, {}));
    ASSERT_TRUE(rig.StartBox(2, {"--offer", "300"}));
    const std::string report = rig.home().Path("r.jsonl");
    // COM2's first box is held back until COM1's box has restarted, so that the run cannot
    // end before that.
    ForkedHolder holder(LockDevice(std::filesystem::canonical(rig.Device(2)).string()),
                        ForkedHolder::Then::WaitForSignal);
    ChildProcess xfer(rig.Xfer({"download", "--protocol", "ymodem", "--ports", "1-2", "--repeat",
                                "--count", "2", "--report", report, rig.home().Path("fw.wcs")}));
    ASSERT_TRUE(PollChild(xfer, kGuardSeconds, [&] { return rig.Transfers(1).size() == 1; }));
    rig.box(1).Signal(SIGTERM);
    EXPECT_EQ(rig.box(1).Wait(30), 0);
    ASSERT_TRUE(AwaitStderr(xfer, "COM1: COM1 (", kGuardSeconds)) << xfer.Stderr();
    ASSERT_TRUE(rig.StartBox(1, {}));
    holder.End(SIGTERM);
    EXPECT_EQ(xfer.Wait(kGuardSeconds), EXIT_XFER_SUCCESS) << xfer.Stderr() << xfer.Stdout();
    std::size_t lines = 0;
    ReportByPort(report, &lines);
    EXPECT_EQ(lines, 4u) << ReadWholeFile(report);
    EXPECT_FALSE(Has(ReadWholeFile(report), "\"status\":3")) << ReadWholeFile(report);
    EXPECT_EQ(rig.Transfers(1).size(), 1u);   // the restarted box's own count
    EXPECT_EQ(rig.Transfers(2).size(), 2u);
    EXPECT_TRUE(Has(xfer.Stdout(), "2 ok, 0 failed")) << xfer.Stdout();
    EXPECT_TRUE(Has(xfer.Stdout(), "every port succeeded\n")) << xfer.Stdout();
}

// Mistakes found before anything starts: nothing reaches a box.
TEST(Bench, RefusesBeforeStarting)
{
    BenchRig rig;
    WriteWholeFile(rig.home().Path("fw.wcs"), TestData(100));
    ASSERT_TRUE(rig.StartBox(1, {}));
    std::filesystem::create_symlink(rig.Device(1), rig.home().Path("again"));
    struct Case {
        std::vector<std::string> ports;
        std::string report;
        int status;
        std::string message;
    };
    const std::vector<Case> cases = {
        {{"--ports", "1,1"}, "", EXIT_XFER_USAGE, "COM1 and COM1 are the same device ("},
        {{"--device", rig.Device(1), "--device", rig.home().Path("again")}, "", EXIT_XFER_USAGE,
         "com1 and again are the same device ("},
        {{"--ports", "1"}, rig.home().Path("no/folder/r.jsonl"), EXIT_XFER_FILE,
         "vizedo-xfer: cannot write the report " + rig.home().Path("no/folder/r.jsonl") + ": "},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = {"download", "--protocol", "ymodem"};
        args.insert(args.end(), c.ports.begin(), c.ports.end());
        if (!c.report.empty())
            args.insert(args.end(), {"--report", c.report});
        args.push_back(rig.home().Path("fw.wcs"));
        ChildProcess xfer(rig.Xfer(args));
        EXPECT_EQ(xfer.Wait(kGuardSeconds), c.status) << c.message;
        EXPECT_TRUE(Has(xfer.Stderr(), c.message)) << xfer.Stderr();
    }
    EXPECT_EQ(rig.Transfers(1).size(), 0u);
}

// One port keeps its own output and writes the report all the same.
TEST(Bench, SinglePortWritesItsReportToo)
{
    BenchRig rig;
    WriteWholeFile(rig.home().Path("fw.wcs"), TestData(1500));
    ASSERT_TRUE(rig.StartBox(4, {}));
    const std::string report = rig.home().Path("r.jsonl");
    ChildProcess xfer(rig.Xfer({"download", "--protocol", "ymodem", "--port", "4", "--report",
                                report, rig.home().Path("fw.wcs")}));
    ASSERT_EQ(xfer.Wait(kGuardSeconds), EXIT_XFER_SUCCESS) << xfer.Stderr();
    EXPECT_EQ(xfer.Stdout(), "Download Success!!\n");
    std::size_t lines = 0;
    auto rows = ReportByPort(report, &lines);
    EXPECT_EQ(lines, 1u);
    EXPECT_TRUE(Has(rows[4], "\"sha256\":\"" + FileSha256(rig.home().Path("fw.wcs")) + "\""))
        << rows[4];
}

// vizedo-box --boxes: one process, a pty, a link, a store and a name for each box; a signal
// takes every link away.
TEST(Bench, OneBoxProgramPublishesABenchOfBoxes)
{
    BenchRig rig;
    WriteWholeFile(rig.home().Path("fw.wcs"), TestData(2500));
    ChildLaunch launch;
    const std::string store = rig.home().Path("store");
    launch.argv = {VIZEDO_BOX_PATH, "--com", "2", "--boxes", "3", "--store", store};
    launch.env.push_back("VIZEDO_HOME=" + rig.home().dir());
    ChildProcess boxes(launch);
    const std::string ready = "ready " + rig.Device(2) + "\nready " + rig.Device(3) +
                              "\nready " + rig.Device(4) + "\n";
    ASSERT_TRUE(PollChild(boxes, 30, [&] { return boxes.Stdout() == ready; })) << boxes.Stdout();
    ChildProcess xfer(rig.Xfer({"download", "--protocol", "ymodem", "--ports", "2-4",
                                rig.home().Path("fw.wcs")}));
    ASSERT_EQ(xfer.Wait(kGuardSeconds), EXIT_XFER_SUCCESS) << xfer.Stderr();
    for (int com : {2, 3, 4}) {
        const std::string name = "com" + std::to_string(com);
        EXPECT_EQ(ReadWholeFile(store + "/" + name + "/fw.wcs"), TestData(2500)) << name;
        EXPECT_TRUE(PollChild(boxes, 30, [&] {
            return Has(boxes.Stdout(), name + ": transfer ymodem download result=ok size=2500 ");
        })) << boxes.Stdout();
    }
    boxes.Signal(SIGTERM);
    EXPECT_EQ(boxes.Wait(30), 0);
    for (int com : {2, 3, 4})
        EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(rig.Device(com))));
}
