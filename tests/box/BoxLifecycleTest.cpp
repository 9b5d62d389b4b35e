// vizedo-box as a program: help, arguments, publishing and removing its link, stopping, a
// box that dies in the middle of a transfer, and the pace of its line.
#include "tests/box/BoxRig.h"
#include "tests/xfer/XferRig.h"
#include "tools/vizedo-xfer/XferResult.h"

#include <gtest/gtest.h>

#include <csignal>
#include <chrono>
#include <filesystem>
#include <thread>

namespace fs = std::filesystem;

namespace {

constexpr int kGuardSeconds = 120;

ChildLaunch Box(const TestHome& home, const std::vector<std::string>& args)
{
    ChildLaunch launch;
    launch.argv = {VIZEDO_BOX_PATH};
    launch.argv.insert(launch.argv.end(), args.begin(), args.end());
    launch.env.push_back("VIZEDO_HOME=" + home.dir());
    return launch;
}

}  // namespace

TEST(BoxProgram, HelpDocumentsEveryOption)
{
    TestHome home;
    ChildProcess box(Box(home, {"--help"}));
    ASSERT_EQ(box.Wait(30), 0);
    const std::string help = box.Stdout();
    for (const char* word :
         {"--com N", "--link PATH", "--store DIR", "--send FILE", "--sample-size BYTES",
          "--send-protocol P", "--checksum", "--quiet MS", "--offer MS", "--baud B", "--mute",
          "--nak-block N[:K]", "--cancel-block N[:K]", "--stray-block N[:K]",
          "--lose-ack N[:K]", "--delay MS", "--announce-extra BYTES", "--header-name NAME",
          "ready PATH", "transfer PROTOCOL DIRECTION", "bytes 12..15", "Exit status",
          "SIGTERM", "Example"})
        EXPECT_NE(help.find(word), std::string::npos) << word;
}

struct BadArgs {
    const char* name;
    std::vector<std::string> args;
    const char* message;
};

class BoxArguments : public testing::TestWithParam<BadArgs> {};

TEST_P(BoxArguments, AreRefusedWithStatus2AndTheReason)
{
    TestHome home;
    ChildProcess box(Box(home, GetParam().args));
    EXPECT_EQ(box.Wait(30), 2);
    EXPECT_EQ(box.Stderr(), std::string("vizedo-box: ") + GetParam().message +
                                "\nTry 'vizedo-box --help'.\n");
    EXPECT_EQ(box.Stdout(), "");
    EXPECT_FALSE(fs::exists(home.Path("dosdevices")));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BoxArguments,
    testing::Values(
        BadArgs{"ComZero", {"--com", "0"}, "bad --com '0'"},
        BadArgs{"ComHundred", {"--com=100"}, "bad --com '100'"},
        BadArgs{"NoBoxes", {"--boxes", "0"}, "bad --boxes '0'"},
        BadArgs{"BoxesPastCom99", {"--com", "98", "--boxes", "3"}, "--com 98 with --boxes 3 would go past COM99"},
        BadArgs{"BothPlaces", {"--com", "1", "--link", "/tmp/x"}, "--link and --com exclude each other"},
        BadArgs{"BlockZero", {"--nak-block", "0"}, "bad --nak-block '0'"},
        BadArgs{"NoCopies", {"--lose-ack", "2:0"}, "bad --lose-ack '2:0'"},
        BadArgs{"NotANumber", {"--cancel-block", "2:x"}, "bad --cancel-block '2:x'"},
        BadArgs{"Protocol", {"--send-protocol", "kermit"}, "bad --send-protocol 'kermit'"},
        BadArgs{"Unknown", {"--speed", "3"}, "unknown option --speed"},
        BadArgs{"Word", {"serve"}, "unexpected argument 'serve'"},
        BadArgs{"MissingValue", {"--delay"}, "option --delay needs a value"},
        BadArgs{"NoOffer", {"--offer", "0"}, "bad --offer '0'"}),
    CaseName());

TEST(BoxProgram, MissingFileToSendExitsWith4)
{
    TestHome home;
    ChildProcess box(Box(home, {"--com", "1", "--send", home.Path("absent.bin")}));
    EXPECT_EQ(box.Wait(30), 4);
    EXPECT_NE(box.Stderr().find("absent.bin is not a readable regular file"), std::string::npos)
        << box.Stderr();
    EXPECT_FALSE(fs::exists(fs::symlink_status(home.Path("dosdevices/com1"))));
}

// A file where the link would go is the user's: the box leaves it and refuses to start.
TEST(BoxProgram, NeverReplacesAFileThatIsNoLink)
{
    TestHome home;
    home.WriteFile("notes", "mine");
    ChildProcess box(Box(home, {"--link", home.Path("notes")}));
    EXPECT_EQ(box.Wait(30), 3);
    EXPECT_NE(box.Stderr().find("exists and is not a symbolic link"), std::string::npos);
    EXPECT_EQ(home.ReadFile("notes"), "mine");
}

struct StopCase {
    const char* name;
    int signal;
};

class BoxStop : public testing::TestWithParam<StopCase> {};

// A link left by a box that was killed is replaced; the link is removed on a stop.
TEST_P(BoxStop, RemovesItsLinkAndExitsWith0)
{
    TestHome home;
    const std::string link = home.Path("links/box");
    fs::create_directories(home.Path("links"));
    fs::create_symlink("/dev/pts/stale", link);
    ChildProcess box(Box(home, {"--link", link}));
    for (int i = 0; i < 1500 && box.Stdout().empty(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ASSERT_EQ(box.Stdout(), "ready " + link + "\n") << box.Stderr();
    const fs::path pty = fs::read_symlink(link);
    EXPECT_TRUE(pty.string().starts_with("/dev/pts/")) << pty;
    EXPECT_NE(pty, "/dev/pts/stale");
    box.Signal(GetParam().signal);
    EXPECT_EQ(box.Wait(30), 0) << box.Stderr();
    EXPECT_FALSE(fs::exists(fs::symlink_status(link)));
}

INSTANTIATE_TEST_SUITE_P(Signals, BoxStop,
                         testing::Values(StopCase{"Sigterm", SIGTERM}, StopCase{"Sigint", SIGINT},
                                         StopCase{"Sighup", SIGHUP}),
                         CaseName());

struct KillCase {
    const char* name;
    std::vector<std::string> boxArgs;
    const char* command;
    const char* protocol;
    std::size_t size;     // of the file the PC sends
    const char* awaited;  // what the PC shows before the box dies; nullptr: a moment passes
};

class BoxKilled : public testing::TestWithParam<KillCase> {};

// The box dies with its pty at any stage of a transfer, even where the PC would wait for it
// until Cancel: the PC's transfer ends with the status of a lost line, and a Y-Modem upload
// leaves no file.
TEST_P(BoxKilled, FailsThePcTransferWithoutHanging)
{
    BoxRig rig;
    const KillCase& c = GetParam();
    ASSERT_TRUE(rig.StartBox(c.boxArgs));
    const std::string file = rig.Folder("pc") + "/big.wcs";
    WriteWholeFile(file, TestData(c.size, true));
    const std::string in = rig.Folder("in");
    const bool download = std::string(c.command) == "download";
    const bool ymodemUpload = !download && std::string(c.protocol) == "ymodem";
    const std::string target = download ? file : ymodemUpload ? in : in + "/dump";
    ChildProcess xfer(rig.Xfer({c.command, "--protocol", c.protocol, target}));
    if (c.awaited != nullptr)
        ASSERT_TRUE(AwaitStderr(xfer, c.awaited, 60)) << xfer.Stderr();
    else
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
    rig.box().Signal(SIGKILL);
    EXPECT_EQ(rig.box().Wait(30), 128 + SIGKILL);
    EXPECT_EQ(xfer.Wait(kGuardSeconds), EXIT_XFER_LINE_LOST) << xfer.Stderr();
    EXPECT_NE(xfer.Stderr().find("COM1 (" + rig.LinkPath() + ") was lost"),
              std::string::npos)
        << xfer.Stderr();
    if (ymodemUpload) {
        EXPECT_EQ(FolderEntries(in), std::vector<std::string>{});
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BoxKilled,
    testing::Values(
        KillCase{"XmodemDownloadStart", {"--mute"}, "download", "xmodem", 3000, nullptr},
        KillCase{"XmodemDownloadBlocks", {"--delay", "20"}, "download", "xmodem", 200000, kProgressShown},
        KillCase{"YmodemDownloadStart", {"--mute"}, "download", "ymodem", 3000, nullptr},
        KillCase{"YmodemDownloadBlocks", {"--delay", "20"}, "download", "ymodem", 200000, kProgressShown},
        KillCase{"YmodemDownloadEndExchange", {"--delay", "300"}, "download", "ymodem", 1024, kEndExchangeShown},
        KillCase{"XmodemUploadStart", {"--mute"}, "upload", "xmodem", 0, nullptr},
        KillCase{"XmodemUploadBlocks", {"--baud", "38400", "--sample-size", "200000", "--send-protocol", "xmodem"}, "upload", "xmodem", 0, kProgressShown},
        KillCase{"YmodemUploadHeader", {"--mute"}, "upload", "ymodem", 0, nullptr},
        KillCase{"YmodemUploadBlocks", {"--baud", "38400", "--sample-size", "200000"}, "upload", "ymodem", 0, kProgressShown},
        KillCase{"YmodemUploadEndExchange", {"--delay", "300", "--sample-size", "1024"}, "upload", "ymodem", 0, kEndExchangeShown}),
    CaseName());

// A box told to stop in the middle of a transfer reports it as stopped and still exits with 0.
TEST(BoxStopped, MidTransferReportsStopped)
{
    BoxRig rig;
    ASSERT_TRUE(rig.StartBox({"--delay", "20"}));
    const std::string file = rig.Folder("pc") + "/big.wcs";
    WriteWholeFile(file, TestData(200000));
    ChildProcess xfer(rig.Xfer({"download", "--protocol", "ymodem", file}));
    ASSERT_TRUE(AwaitStderr(xfer, " bytes ", 60)) << xfer.Stderr();
    rig.StopBox(SIGTERM);
    const auto reports = rig.AwaitReports(1, 1);
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].result, "stopped");
    EXPECT_GT(reports[0].blocks, 0u);
    // The box's pty closed with it.
    EXPECT_EQ(xfer.Wait(kGuardSeconds), EXIT_XFER_LINE_LOST) << xfer.Stderr();
}

// Paced at B baud, the box's bytes cannot arrive sooner than their line time: ten bits each.
TEST(BoxPacing, UploadTakesAtLeastItsLineTime)
{
    BoxRig rig;
    ASSERT_TRUE(rig.StartBox({"--baud", "57600", "--sample-size", "12000"}));
    const std::string in = rig.Folder("in");
    ChildProcess xfer(rig.Xfer({"upload", "--protocol", "ymodem", in}));
    EXPECT_EQ(xfer.Wait(kGuardSeconds), EXIT_XFER_SUCCESS) << xfer.Stderr();
    const auto reports = rig.AwaitReports(1);
    ASSERT_EQ(reports.size(), 1u);
    // Header, 11 blocks of 1 KiB and 6 of 128 bytes, each with 5 bytes of framing; EOT twice;
    // the closing block.
    const double bytes = 133 + 11 * 1029 + 6 * 133 + 2 + 133;
    EXPECT_GE(reports[0].seconds, bytes * 10 / 57600) << reports[0].seconds;
    EXPECT_EQ(ReadWholeFile(in + "/sample.bin").size(), 12000u);
    rig.StopBox(SIGTERM);
}
