// Each way the box can misbehave, and the result the PC's side reports for it.
#include "protocol/Blocks.h"
#include "tests/box/BoxRig.h"
#include "tests/line/LineRig.h"
#include "tests/protocol/BoxScripts.h"
#include "tests/protocol/TransferFixture.h"
#include "tests/xfer/XferRig.h"
#include "tools/vizedo-xfer/XferResult.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <thread>

namespace {

constexpr int kGuardSeconds = 120;

// The waits of the PC that a case runs into, made short. A lost ACK of an X-Modem download
// costs the wait for any answer, 100000 polls: a second at this speed, still far longer than
// the box takes to answer. A Y-Modem download waits 10000 polls, but for the answer to its
// header only 500. The mute box lets every wait run out.
constexpr unsigned kXmodemWaitSpeed = 100;
constexpr unsigned kYmodemWaitSpeed = 10;
constexpr unsigned kFullWaitSpeed = 100000;

}  // namespace

struct FaultCase {
    const char* name;
    std::vector<std::string> boxArgs;
    const char* command;      // "download" or "upload"
    const char* protocol;
    unsigned clockSpeed;
    int status;               // vizedo-xfer's exit status
    const char* text;         // and its result line
    const char* boxResult;    // the box's result word; "" when it reports no transfer
    int retries;              // the box's count, or -1 when it depends on timing
};

class BoxFault : public testing::TestWithParam<FaultCase> {
protected:
    // Sends or receives the 3000-byte file of the case (10 blocks: 2 of 1 KiB, 8 of 128) and
    // checks that a successful transfer delivered it whole.
    void Run();

    void CheckDelivered(const std::string& data, const std::string& pcTarget);
    // An upload request ends an X-Modem image at once, without the box's quiet time.
    void EndImage();

    BoxRig m_rig;
};

void BoxFault::Run()
{
    const FaultCase& c = GetParam();
    const bool download = std::string(c.command) == "download";
    const bool ymodem = std::string(c.protocol) == "ymodem";
    const std::string data = TestData(3000, true);
    const std::string file = m_rig.Folder("files") + (ymodem ? "/image.wcs" : "/image.bin");
    WriteWholeFile(file, data);
    std::vector<std::string> args = {"--offer", "50", "--quiet", "60000", "--send", file,
                                     "--send-protocol", c.protocol};
    args.insert(args.end(), c.boxArgs.begin(), c.boxArgs.end());
    ASSERT_TRUE(m_rig.StartBox(args));
    const std::string in = m_rig.Folder("in");
    const std::string pcTarget = download ? file : ymodem ? in : in + "/dump.bin";
    ChildProcess xfer(m_rig.Xfer({c.command, "--protocol", c.protocol, pcTarget}, c.clockSpeed));
    EXPECT_EQ(xfer.Wait(kGuardSeconds), c.status) << xfer.Stderr();
    EXPECT_EQ(xfer.Stdout(), std::string(c.text) + "\n");
    if (download && !ymodem && *c.boxResult != '\0')
        EndImage();
    if (*c.boxResult != '\0') {
        const auto reports = m_rig.AwaitReports(1);
        ASSERT_GE(reports.size(), 1u);
        EXPECT_EQ(reports[0].result, c.boxResult);
        if (c.retries >= 0) {
            EXPECT_EQ(reports[0].retries, static_cast<unsigned>(c.retries));
        }
    }
    if (c.status == EXIT_XFER_SUCCESS) {
        CheckDelivered(data, download ? m_rig.Store() : pcTarget);
    } else if (ymodem && !download) {
        EXPECT_EQ(FolderEntries(in), std::vector<std::string>{}) << "a failed upload is deleted";
    }
    m_rig.StopBox(SIGTERM);
    EXPECT_EQ(m_rig.box().Stdout().find("transfer", 1) == std::string::npos, *c.boxResult == '\0')
        << m_rig.box().Stdout();
}

void BoxFault::EndImage()
{
    ChildProcess upload(m_rig.Xfer({"upload", "--protocol", "xmodem", m_rig.Folder("more") + "/x"}));
    EXPECT_EQ(upload.Wait(kGuardSeconds), EXIT_XFER_SUCCESS) << upload.Stderr();
}

void BoxFault::CheckDelivered(const std::string& data, const std::string& pcTarget)
{
    const FaultCase& c = GetParam();
    if (std::string(c.command) == "download") {
        const std::string kept = std::string(c.protocol) == "ymodem" ? "image.wcs" : "xmodem-1.bin";
        EXPECT_TRUE(ReadWholeFile(m_rig.Store() + "/" + kept) == data);
    } else if (std::string(c.protocol) == "ymodem") {
        EXPECT_TRUE(ReadWholeFile(pcTarget + "/image.wcs") == data);
    } else {
        EXPECT_TRUE(ReadWholeFile(pcTarget) == PaddedToBlocks(data));
    }
}

TEST_P(BoxFault, EndsAsTheProtocolSays)
{
    Run();
}

namespace {

const char* const kDone = "Download Success!!";
const char* const kUploaded = "Upload Success";
const char* const kNoData = "No Send Data";
const char* const kModel = "Model Version Check";
const char* const kPowerOff = "SetTop Power Off and On";

// The PC sends an X-Modem block 60 times in all and a Y-Modem block 59 times; a block it
// gives up fails the transfer with "Model Version Check" when it is block 1, else with
// "No Send Data". The X-Modem sender stops at once on CAN or a stray answer; the Y-Modem
// sender takes both as a refusal and sends the block again.
INSTANTIATE_TEST_SUITE_P(
    Refusals, BoxFault,
    testing::Values(
        FaultCase{"XmodemNakTwice", {"--nak-block", "2:2"}, "download", "xmodem", 1, EXIT_XFER_SUCCESS, kDone, "ok", 2},
        FaultCase{"XmodemNak59Times", {"--nak-block", "2:59"}, "download", "xmodem", 1, EXIT_XFER_SUCCESS, kDone, "ok", 59},
        FaultCase{"XmodemNak60Times", {"--nak-block", "2:60"}, "download", "xmodem", 1, EXIT_XFER_NO_DATA, kNoData, "abandoned", 60},
        FaultCase{"XmodemNakBlock1", {"--nak-block", "1:60"}, "download", "xmodem", 1, EXIT_XFER_MODEL_CHECK, kModel, "abandoned", 60},
        FaultCase{"YmodemNak58Times", {"--nak-block", "2:58"}, "download", "ymodem", 1, EXIT_XFER_SUCCESS, kDone, "ok", 58},
        FaultCase{"YmodemNak59Times", {"--nak-block", "2:59"}, "download", "ymodem", 1, EXIT_XFER_NO_DATA, kNoData, "cancelled", 59},
        FaultCase{"YmodemNakBlock1", {"--nak-block", "1:59"}, "download", "ymodem", 1, EXIT_XFER_MODEL_CHECK, kModel, "cancelled", 59},
        FaultCase{"XmodemCancelBlock1", {"--cancel-block", "1"}, "download", "xmodem", 1, EXIT_XFER_MODEL_CHECK, kModel, "abandoned", 1},
        FaultCase{"XmodemCancelBlock3", {"--cancel-block", "3"}, "download", "xmodem", 1, EXIT_XFER_NO_DATA, kNoData, "abandoned", 1},
        FaultCase{"YmodemCancelOnce", {"--cancel-block", "3"}, "download", "ymodem", 1, EXIT_XFER_SUCCESS, kDone, "ok", 1},
        FaultCase{"YmodemCancelEveryCopy", {"--cancel-block", "1:59"}, "download", "ymodem", 1, EXIT_XFER_MODEL_CHECK, kModel, "cancelled", 59},
        FaultCase{"XmodemStrayBlock1", {"--stray-block", "1"}, "download", "xmodem", 1, EXIT_XFER_MODEL_CHECK, kModel, "abandoned", 1},
        FaultCase{"XmodemStrayBlock4", {"--stray-block", "4"}, "download", "xmodem", 1, EXIT_XFER_NO_DATA, kNoData, "abandoned", 1},
        FaultCase{"YmodemStrayTwice", {"--stray-block", "4:2"}, "download", "ymodem", 1, EXIT_XFER_SUCCESS, kDone, "ok", 2}),
    CaseName());

// A lost ACK makes the sender repeat the block. The box takes a repeated block and answers
// it; the PC's X-Modem receiver does too, but its Y-Modem receiver cancels on a repeat.
INSTANTIATE_TEST_SUITE_P(
    LostAcks, BoxFault,
    testing::Values(
        FaultCase{"XmodemDownload", {"--lose-ack", "2"}, "download", "xmodem", kXmodemWaitSpeed, EXIT_XFER_SUCCESS, kDone, "ok", 1},
        FaultCase{"YmodemDownload", {"--lose-ack", "2"}, "download", "ymodem", kYmodemWaitSpeed, EXIT_XFER_SUCCESS, kDone, "ok", 1},
        FaultCase{"YmodemDownloadTwice", {"--lose-ack", "10:2"}, "download", "ymodem", kYmodemWaitSpeed, EXIT_XFER_SUCCESS, kDone, "ok", 2},
        FaultCase{"XmodemUpload", {"--lose-ack", "2"}, "upload", "xmodem", 1, EXIT_XFER_SUCCESS, kUploaded, "ok", 1},
        FaultCase{"YmodemUpload", {"--lose-ack", "2"}, "upload", "ymodem", 1, EXIT_XFER_NO_DATA, kNoData, "cancelled", 1}),
    CaseName());

// A slow box is only slower; a Y-Modem upload that announces more than it sends is not
// complete, and the PC deletes it.
INSTANTIATE_TEST_SUITE_P(
    Others, BoxFault,
    testing::Values(
        FaultCase{"SlowXmodemDownload", {"--delay", "30"}, "download", "xmodem", 1, EXIT_XFER_SUCCESS, kDone, "ok", 0},
        FaultCase{"SlowYmodemDownload", {"--delay", "30"}, "download", "ymodem", 1, EXIT_XFER_SUCCESS, kDone, "ok", 0},
        FaultCase{"SlowXmodemUpload", {"--delay", "30"}, "upload", "xmodem", 1, EXIT_XFER_SUCCESS, kUploaded, "ok", 0},
        FaultCase{"SlowYmodemUpload", {"--delay", "30"}, "upload", "ymodem", 1, EXIT_XFER_SUCCESS, kUploaded, "ok", 0},
        FaultCase{"AnnouncesMore", {"--announce-extra", "500"}, "upload", "ymodem", 1, EXIT_XFER_NO_DATA, kNoData, "ok", 0},
        FaultCase{"AnnouncesOneBlockMore", {"--announce-extra", "73"}, "upload", "ymodem", 1, EXIT_XFER_NO_DATA, kNoData, "ok", 0}),
    CaseName());

// A box that never answers: the downloads give up after their full waits for the start
// request, the X-Modem upload after its start requests and 60 passes for block 1.
INSTANTIATE_TEST_SUITE_P(
    Mute, BoxFault,
    testing::Values(
        FaultCase{"XmodemDownload", {"--mute"}, "download", "xmodem", kFullWaitSpeed, EXIT_XFER_NO_HANDSHAKE, kPowerOff, "", 0},
        FaultCase{"YmodemDownload", {"--mute"}, "download", "ymodem", kFullWaitSpeed, EXIT_XFER_NO_HANDSHAKE, kPowerOff, "", 0},
        FaultCase{"XmodemUpload", {"--mute"}, "upload", "xmodem", kFullWaitSpeed, EXIT_XFER_NO_DATA, kNoData, "", 0}),
    CaseName());

// The fill of the last block looks like data on the line: a size announced within it is taken
// as it stands, fill bytes included. 3000 bytes travel as 3072.
TEST(BoxAnnounce, SizeWithinTheLastBlockKeepsItsFill)
{
    BoxRig rig;
    const std::string data = TestData(3000);
    const std::string file = rig.Folder("files") + "/image.wcs";
    WriteWholeFile(file, data);
    ASSERT_TRUE(rig.StartBox({"--send", file, "--announce-extra", "72"}));
    const std::string in = rig.Folder("in");
    ChildProcess xfer(rig.Xfer({"upload", "--protocol", "ymodem", in}));
    EXPECT_EQ(xfer.Wait(kGuardSeconds), EXIT_XFER_SUCCESS) << xfer.Stderr();
    EXPECT_TRUE(ReadWholeFile(in + "/image.wcs") == data + std::string(72, '\x1A'));
    rig.StopBox(SIGTERM);
}

// The Y-Modem upload waits for the header as long as the session runs: only a stop ends it.
TEST(BoxMute, YmodemUploadWaitsUntilStopped)
{
    BoxRig rig;
    ASSERT_TRUE(rig.StartBox({"--mute"}));
    const std::string in = rig.Folder("in");
    ChildProcess xfer(rig.Xfer({"upload", "--protocol", "ymodem", in}, kFullWaitSpeed));
    // A second of real time is 100000 s of the PC's: any finite wait would have ended.
    std::this_thread::sleep_for(std::chrono::seconds(1));
    EXPECT_FALSE(xfer.Exited());
    xfer.Signal(SIGTERM);
    EXPECT_EQ(xfer.Wait(kGuardSeconds), EXIT_XFER_STOPPED) << xfer.Stderr();
    EXPECT_EQ(xfer.Stdout(), "Stopped\n");
    EXPECT_EQ(FolderEntries(in), std::vector<std::string>{});
    rig.StopBox(SIGTERM);
    EXPECT_EQ(rig.box().Stdout(), "ready " + rig.LinkPath() + "\n");
}

}  // namespace

struct NameCase {
    const char* name;
    std::string announced;
    std::string stored;
};

class BoxHeaderName : public testing::TestWithParam<NameCase> {};

namespace {

// Whatever name the box announces, the PC stores the file inside the chosen folder under a
// plain, visible name.
TEST_P(BoxHeaderName, PcKeepsTheFileInsideItsFolder)
{
    BoxRig rig;
    const NameCase& c = GetParam();
    ASSERT_TRUE(rig.StartBox({"--header-name", c.announced, "--sample-size", "2000"}));
    const std::string in = rig.Folder("in");
    ChildProcess xfer(rig.Xfer({"upload", "--protocol", "ymodem", in}));
    EXPECT_EQ(xfer.Wait(kGuardSeconds), EXIT_XFER_SUCCESS) << xfer.Stderr();
    EXPECT_EQ(FolderEntries(in), std::vector<std::string>{c.stored});
    EXPECT_EQ(ReadWholeFile(in + "/" + c.stored).size(), 2000u);
    const auto reports = rig.AwaitReports(1);
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].name, c.announced);
    // Nothing lands beside the folder, nor where the name points.
    EXPECT_EQ(FolderEntries(rig.home().dir()),
              (std::vector<std::string>{"dosdevices", "in", "store"}));
    const auto pointed = std::filesystem::path(in + "/" + c.announced).lexically_normal();
    if (c.announced.find('/') != std::string::npos) {
        EXPECT_FALSE(std::filesystem::exists(pointed)) << pointed;
    }
    rig.StopBox(SIGTERM);
}

INSTANTIATE_TEST_SUITE_P(
    Names, BoxHeaderName,
    testing::Values(NameCase{"ParentFolders", "../../escaped.wcs", "escaped.wcs"},
                    NameCase{"AbsolutePath", "/etc/passwd", "passwd"},
                    NameCase{"BackslashPath", "..\\..\\win.wcs", "win.wcs"},
                    NameCase{"Hidden", ".profile", "profile"},
                    NameCase{"OnlyDots", "..", "upload.bin"},
                    NameCase{"Empty", "", "upload.bin"},
                    NameCase{"ControlBytes", "a\tb\x7f" "c.wcs", "abc.wcs"},
                    NameCase{"Blanks", "my file.wcs", "my file.wcs"},
                    NameCase{"Long", std::string(120, 'n') + ".wcs", std::string(120, 'n') + ".wcs"}),
    CaseName());

// A name longer than the PC's header field: the PC refuses the header every time and keeps
// asking; the box gives up after ten tries; only a stop ends the PC's wait.
// Every numbered form of the announced name is taken: the upload ends with status 5 and a
// message that says why and names the file that holds the data, which the next upload,
// writing tmp_upload.wcs again, leaves alone.
TEST(BoxHeaderNameTaken, DataAreKeptWhereTheNextUploadCannotOverwriteThem)
{
    BoxRig rig;
    ASSERT_TRUE(rig.StartBox({"--header-name", "log.txt", "--sample-size", "2000"}));
    const std::string in = rig.Folder("in");
    WriteWholeFile(in + "/log.txt", "older");
    for (int n = 1; n <= 999; ++n)
        WriteWholeFile(in + "/log(" + std::to_string(n) + ").txt", "older");
    ChildProcess xfer(rig.Xfer({"upload", "--protocol", "ymodem", in}));
    EXPECT_EQ(xfer.Wait(kGuardSeconds), EXIT_XFER_NOT_NAMED) << xfer.Stderr();
    EXPECT_EQ(xfer.Stdout(), "Upload Success\n");
    const std::string kept = in + "/tmp_upload(1).wcs";
    EXPECT_NE(xfer.Stderr().find("The upload could not be named \"log.txt\": log(1).txt to "
                                 "log(999).txt are all taken.\nThe data are in " + kept + ".\n"),
              std::string::npos)
        << xfer.Stderr();
    EXPECT_EQ(ReadWholeFile(kept).size(), 2000u);
    EXPECT_FALSE(std::filesystem::exists(in + "/tmp_upload.wcs"));
    EXPECT_EQ(ReadWholeFile(in + "/log(999).txt"), "older");
    rig.StopBox(SIGTERM);
}

TEST(BoxHeaderNameTooLong, PcRefusesTheHeaderAndKeepsWaiting)
{
    BoxRig rig;
    ASSERT_TRUE(rig.StartBox({"--header-name", std::string(200, 'x')}));
    const std::string in = rig.Folder("in");
    ChildProcess xfer(rig.Xfer({"upload", "--protocol", "ymodem", in}));
    const auto reports = rig.AwaitReports(1);
    ASSERT_GE(reports.size(), 1u);
    EXPECT_EQ(reports[0].result, "refused");
    EXPECT_EQ(reports[0].retries, 9u);
    EXPECT_EQ(reports[0].blocks, 0u);
    xfer.Signal(SIGTERM);
    EXPECT_EQ(xfer.Wait(kGuardSeconds), EXIT_XFER_STOPPED) << xfer.Stderr();
    EXPECT_EQ(FolderEntries(in), std::vector<std::string>{});
    rig.StopBox(SIGTERM);
}

}  // namespace

namespace {

std::string Text(const Bytes& bytes)
{
    return std::string(bytes.begin(), bytes.end());
}

// A PC that talks to the box byte by byte: a header damaged on its way (its CRC no longer
// fits) is refused, and so is every data block until a header has arrived whole, so that the
// box never keeps a file without the name and size the PC announced.
TEST(BoxYmodemHeader, DataBeforeAWholeHeaderIsRefused)
{
    const Bytes data = Pattern(128, 5);
    Bytes damaged = Frame(0, YmodemUploadBox::HeaderData(std::string("pc.bin\0" "100", 10)));
    damaged.back() ^= 0x01;
    for (const bool headerAtLast : {true, false}) {
        SCOPED_TRACE(headerAtLast ? "a whole header after all" : "no whole header");
        BoxRig rig;
        ASSERT_TRUE(rig.StartBox({}));
        TerminalPeer pc(rig.LinkPath());
        ASSERT_EQ(pc.Receive(1), "C");
        const auto answer = [&](const Bytes& sent, const std::string& expected, const char* what) {
            pc.Send(Text(sent));
            EXPECT_EQ(pc.Receive(expected.size()), expected) << what;
        };
        answer(damaged, "\x15", "damaged header");
        answer(Frame(1, data), "\x15", "data block before the header");
        if (headerAtLast) {
            answer(Frame(0, YmodemUploadBox::HeaderData(std::string("pc.bin\0" "100", 10))), "\x06" "C", "whole header");
            answer(Frame(1, data), "\x06", "data block after the header");
        }
        answer(Bytes{EOT}, "\x15", "first EOT");
        answer(Bytes{EOT}, "\x06" "C", "second EOT");
        answer(Frame(0, Bytes(128, 0)), "\x06", "closing block");
        const auto reports = rig.AwaitReports(1);
        ASSERT_EQ(reports.size(), 1u);
        EXPECT_EQ(reports[0].result, headerAtLast ? "ok" : "no-header");
        EXPECT_EQ(FolderEntries(rig.Store()),
                  headerAtLast ? std::vector<std::string>{"pc.bin"} : std::vector<std::string>{});
        if (headerAtLast) {
            EXPECT_TRUE(ReadWholeFile(rig.Store() + "/pc.bin") == Text(Bytes(data.begin(), data.begin() + 100)));
        }
        rig.StopBox(SIGTERM);
    }
}

}  // namespace
