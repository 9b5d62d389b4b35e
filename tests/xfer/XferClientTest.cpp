// The tool's client in-process against a scripted box on a pty.
#include "platform/ComPorts.h"
#include "platform/SerialDevice.h"
#include "platform/Clock.h"
#include "protocol/Blocks.h"
#include "protocol/Crc16.h"
#include "protocol/Messages.h"
#include "tests/messaging/ScopedClockSpeed.h"
#include "tests/support/Sleeper.h"
#include "tests/xfer/ScriptedXmodemReceiver.h"
#include "tests/xfer/XferRig.h"
#include "tools/vizedo-xfer/XferClient.h"
#include "tools/vizedo-xfer/XferResult.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <poll.h>
#include <thread>
#include <unistd.h>

namespace {

std::string Drain(std::FILE* file)
{
    std::rewind(file);
    std::string text;
    for (int c; (c = std::fgetc(file)) != EOF;)
        text.push_back(static_cast<char>(c));
    std::fclose(file);
    return text;
}

struct ClientRun {
    int status;
    std::string out;
    std::string err;
};

ClientRun RunClient(const XferOptions& options, const std::function<bool()>& stop = [] { return false; })
{
    std::FILE* out = std::tmpfile();
    std::FILE* err = std::tmpfile();
    if (out == nullptr || err == nullptr) {
        ADD_FAILURE() << "tmpfile failed";
        if (out != nullptr)
            std::fclose(out);
        if (err != nullptr)
            std::fclose(err);
        return {-1, {}, {}};
    }
    int status = -1;
    {
        CXferClient client(options, out, err, false);
        status = client.Run(stop);
    }
    return {status, Drain(out), Drain(err)};
}

XferOptions Download(const std::string& file)
{
    XferOptions o;
    o.direction = XferDirection::Download;
    o.protocol = PROTOCOL_XMODEM;
    o.port = 1;
    o.target = file;
    return o;
}

}  // namespace

struct BoxCase {
    const char* name;
    std::size_t size;
    std::vector<std::uint8_t> replies;
    int status;
    const char* out;
};

class XferClientDownload : public testing::TestWithParam<BoxCase> {};

// While the transfer runs the port's lock file names this process; the end removes it.
TEST_P(XferClientDownload, ReportsTheResultInTheWindowsWords)
{
    XferRig rig;
    const BoxCase& c = GetParam();
    std::string data = TestData(c.size);
    WriteWholeFile(rig.home().Path("fw.bin"), data);
    const std::string lock = rig.home().PtyLockFile(rig.pty().slavePath());
    bool locked = false;
    ClientRun run;
    {
        ScriptedXmodemReceiver box(rig.pty().master(), c.replies, c.size);
        run = RunClient(Download(rig.home().Path("fw.bin")), [&] {
            locked = locked || ReadWholeFile(lock) == LockText(getpid());
            box.Begin();
            return false;
        });
        if (c.status == EXIT_XFER_SUCCESS) {
            ASSERT_GE(box.received().size(), data.size());
            EXPECT_EQ(std::string(box.received().begin(), box.received().begin() + data.size()), data);
        }
    }
    EXPECT_EQ(run.status, c.status) << run.err;
    EXPECT_EQ(run.out, std::string(c.out) + "\n");
    EXPECT_TRUE(locked);
    EXPECT_TRUE(FolderEntries(rig.home().lockDir()).empty());
}

INSTANTIATE_TEST_SUITE_P(
    Box, XferClientDownload,
    testing::Values(BoxCase{"Success", 3000, {}, EXIT_XFER_SUCCESS, "Download Success!!"},
                    BoxCase{"EmptyFile", 0, {}, EXIT_XFER_SUCCESS, "Download Success!!"},
                    BoxCase{"FirstBlockCancelled", 3000, {CAN}, EXIT_XFER_MODEL_CHECK,
                            "Model Version Check"},
                    BoxCase{"LaterBlockCancelled", 3000, {ACK, CAN}, EXIT_XFER_NO_DATA,
                            "No Send Data"},
                    BoxCase{"StrayReply", 3000, {ACK, ACK, 'x'}, EXIT_XFER_NO_DATA, "No Send Data"}),
    [](const testing::TestParamInfo<BoxCase>& info) { return info.param.name; });

// Nothing limits a path but the system: a 600-character one is sent like any other.
TEST(XferClient, LongPathDownloadSucceeds)
{
    XferRig rig;
    const std::string path = rig.home().DeepFolder(600) + "/fw.bin";
    ASSERT_GE(path.size(), 600u);
    const std::string data = TestData(2000);
    WriteWholeFile(path, data);
    ClientRun run;
    {
        ScriptedXmodemReceiver box(rig.pty().master(), {}, data.size());
        run = RunClient(Download(path), [&box] { box.Begin(); return false; });
        ASSERT_GE(box.received().size(), data.size());
        EXPECT_EQ(std::string(box.received().begin(), box.received().begin() + data.size()), data);
    }
    EXPECT_EQ(run.status, EXIT_XFER_SUCCESS) << run.err;
}

TEST(XferClient, MissingFileIsItsOwnStatus)
{
    XferRig rig;
    ClientRun run = RunClient(Download(rig.home().Path("absent.bin")));
    EXPECT_EQ(run.status, EXIT_XFER_FILE);
    EXPECT_EQ(run.err, "Not Find - DownLoad File!!\n" + rig.home().Path("absent.bin") + "\n"
                           + rig.home().Path("absent.bin") + ": " + std::strerror(ENOENT) + "\n");
}

TEST(XferClient, PortThatCannotBeOpenedIsItsOwnStatus)
{
    XferRig rig;
    WriteWholeFile(rig.home().Path("fw.bin"), "x");
    XferOptions o = Download(rig.home().Path("fw.bin"));
    o.port.reset();
    o.device = rig.home().Path("no-such-tty");
    ClientRun run = RunClient(o);
    platform::SetComDeviceOverride(1, "");
    EXPECT_EQ(run.status, EXIT_XFER_PORT);
    EXPECT_EQ(run.err, "COM1 (" + o.device + ") could not be opened: no such device: " + o.device
                           + "\nplug the adapter in, or link the COM number to the right device "
                             "(dosdevices/comN in the settings folder)\n");
}

TEST(XferClient, DeviceOverridesThePortOfTheSettingsFile)
{
    XferRig rig;
    rig.home().WriteFile("Serial.ini", "[COM]\nId=7\n");
    std::string data = TestData(500);
    WriteWholeFile(rig.home().Path("fw.bin"), data);
    XferOptions o = Download(rig.home().Path("fw.bin"));
    o.port.reset();
    o.device = rig.pty().slavePath();
    ClientRun run;
    {
        ScriptedXmodemReceiver box(rig.pty().master(), {}, data.size());
        run = RunClient(o, [&box] { box.Begin(); return false; });
    }
    platform::SetComDeviceOverride(7, "");
    EXPECT_EQ(run.status, EXIT_XFER_SUCCESS) << run.err;
    EXPECT_FALSE(std::filesystem::exists(rig.home().Path("dosdevices/com7")));
}

// A Y-Modem upload that waits for the box's header: the line is set from "Serial.ini" with the
// command line's baud rate over it, and a stop deletes the temporary file. (A pty keeps only
// 8 data bits without parity, so those stay at their defaults here.)
TEST(XferClient, StopDuringYmodemUploadDeletesTheTemporaryFile)
{
    XferRig rig;
    rig.home().WriteFile("Serial.ini",
                         "[COM]\nId=1\nBaudRate=9600\nStopBits=2\n");
    std::string folder = rig.Folder("up");
    XferOptions o;
    o.direction = XferDirection::Upload;
    o.protocol = PROTOCOL_YMODEM;
    o.baud = 19200;
    o.target = folder;
    platform::LineSettings line{};
    bool sawRequest = false;
    auto stop = [&] {
        pollfd p{rig.pty().master(), POLLIN, 0};
        unsigned char byte = 0;
        if (poll(&p, 1, 0) == 1 && read(rig.pty().master(), &byte, 1) == 1 && byte == CRC_REQUEST &&
            !sawRequest) {
            sawRequest = true;
            EXPECT_TRUE(std::filesystem::exists(folder + "/tmp_upload.wcs"));
            int fd = open(rig.pty().slavePath().c_str(), O_RDWR | O_NOCTTY);
            EXPECT_TRUE(platform::QueryLineSettings(fd, &line));
            close(fd);
        }
        return sawRequest;
    };
    ClientRun run = RunClient(o, stop);
    EXPECT_EQ(run.status, EXIT_XFER_STOPPED) << run.err;
    EXPECT_EQ(run.out, "Stopped\n");
    EXPECT_FALSE(std::filesystem::exists(folder + "/tmp_upload.wcs"));
    EXPECT_EQ(line.baud, 19200u);
    EXPECT_EQ(line.dataBits, 8u);
    EXPECT_EQ(line.parity, 'N');
    EXPECT_EQ(line.stopBits, 2u);
}

struct StartWaitCase {
    const char* name;
    XferDirection direction;
    int protocol;
    const char* waitsFor;   // the end of the notice's first part; a download adds its file
};

// "Waiting for the box on COM1 (DEVICE) to ...: switch the box off and on; Ctrl-C stops"
std::string WaitNotice(const XferRig& rig, const StartWaitCase& c, const XferOptions& o)
{
    const std::string file = c.direction == XferDirection::Download ? o.target : "";
    return "Waiting for the box on COM1 (" + rig.home().Path("dosdevices/com1") + ") " + c.waitsFor +
           file + ": switch the box off and on; Ctrl-C stops";
}

class XferClientStartTimeout : public testing::TestWithParam<StartWaitCase> {};

XferOptions StartWaitOptions(const XferRig& rig, const StartWaitCase& c)
{
    XferOptions o;
    o.direction = c.direction;
    o.protocol = c.protocol;
    o.port = 1;
    if (c.direction == XferDirection::Download) {
        o.target = rig.home().Path("image.bin");
        WriteWholeFile(o.target, TestData(3000));
    } else {
        o.target = rig.Folder("up") + (c.protocol == PROTOCOL_XMODEM ? "/dump.bin" : "");
    }
    return o;
}

// No box answers: the notice names the port, its device and what to do, and the limit ends the
// wait as a stop does, reported in the window's words for a box that never answered. The
// limit is platform time (a clock 1000 times faster: 60 s pass in 60 ms).
TEST_P(XferClientStartTimeout, GivesUpWithTheNoHandshakeStatus)
{
    XferRig rig;
    const StartWaitCase& c = GetParam();
    XferOptions o = StartWaitOptions(rig, c);
    o.startTimeout = 60;
    ClientRun run;
    {
        ScopedClockSpeed speed(1000);
        run = RunClient(o);
    }
    EXPECT_EQ(run.status, EXIT_XFER_NO_HANDSHAKE) << run.err;
    EXPECT_EQ(run.out, "SetTop Power Off and On\n");
    EXPECT_EQ(run.err, WaitNotice(rig, c, o) + " (giving up after 60 s)\nCOM1 (" +
                           rig.home().Path("dosdevices/com1") +
                           "): the box did not start within 60 s\n");
    if (c.protocol == PROTOCOL_YMODEM && c.direction == XferDirection::Upload) {
        EXPECT_TRUE(FolderEntries(o.target).empty());
    }
    EXPECT_TRUE(FolderEntries(rig.home().lockDir()).empty());
}

// Without a limit the tool waits, having said so once, until it is stopped.
TEST_P(XferClientStartTimeout, WithoutALimitWaitsUntilStopped)
{
    XferRig rig;
    const StartWaitCase& c = GetParam();
    const XferOptions o = StartWaitOptions(rig, c);
    unsigned looks = 0;
    ClientRun run;
    {
        ScopedClockSpeed speed(1000);
        run = RunClient(o, [&looks] { return ++looks > 200; });
    }
    EXPECT_EQ(run.status, EXIT_XFER_STOPPED) << run.err;
    EXPECT_TRUE(run.out.ends_with("Stopped\n")) << run.out;
    EXPECT_EQ(run.err, WaitNotice(rig, c, o) + "\nWait a Moment....\n");
}

INSTANTIATE_TEST_SUITE_P(
    Transfers, XferClientStartTimeout,
    testing::Values(
        StartWaitCase{"XmodemDownload", XferDirection::Download, PROTOCOL_XMODEM, "to ask for "},
        StartWaitCase{"YmodemDownload", XferDirection::Download, PROTOCOL_YMODEM, "to ask for "},
        StartWaitCase{"XmodemUpload", XferDirection::Upload, PROTOCOL_XMODEM, "to start sending"},
        StartWaitCase{"YmodemUpload", XferDirection::Upload, PROTOCOL_YMODEM, "to start sending"}),
    [](const testing::TestParamInfo<StartWaitCase>& info) { return info.param.name; });

// The limit covers only the wait for the box: a box that starts in time finishes, however long
// the client's main thread then takes to look at the clock again.
TEST(XferClient, StartTimeoutEndsWithTheFirstBlock)
{
    XferRig rig;
    const std::string data = TestData(3000);
    WriteWholeFile(rig.home().Path("fw.bin"), data);
    XferOptions o = Download(rig.home().Path("fw.bin"));
    o.startTimeout = 2;
    ClientRun run;
    {
        ScopedClockSpeed speed(4);
        ScriptedXmodemReceiver box(rig.pty().master(), {}, data.size());
        bool slept = false;
        run = RunClient(o, [&] {
            box.Begin();
            if (box.blocks() >= 1 && !slept) {
                slept = true;
                std::this_thread::sleep_for(std::chrono::milliseconds(1500));
            }
            return false;
        });
        EXPECT_TRUE(slept);
    }
    EXPECT_EQ(run.status, EXIT_XFER_SUCCESS) << run.err;
    EXPECT_EQ(run.out, "Download Success!!\n");
}

namespace {

// An X-Modem block 1 of 128 bytes whose bytes 12..15 announce `total`.
std::vector<unsigned char> AnnouncingFrame(std::uint32_t total)
{
    std::vector<unsigned char> frame(3 + SHORT_BLOCK + 2, 0);
    frame[0] = SOH;
    frame[1] = 0x01;
    frame[2] = 0xFE;
    for (unsigned i = 0; i < 4; ++i)
        frame[3 + 12 + i] = static_cast<unsigned char>(total >> (8 * i));
    const std::uint16_t crc = Crc16Block(frame.data() + 3, SHORT_BLOCK);
    frame[3 + SHORT_BLOCK] = static_cast<unsigned char>(crc >> 8);
    frame[4 + SHORT_BLOCK] = static_cast<unsigned char>(crc & 0xFF);
    return frame;
}

// Reads the tool's bytes until `byte` comes (the start requests before it are skipped).
bool AwaitFromTool(PtyPair& pty, unsigned char byte)
{
    for (;;) {
        const std::vector<unsigned char> got = pty.Receive(1, std::chrono::seconds(10));
        if (got.empty())
            return false;
        if (got[0] == byte)
            return true;
    }
}

}  // namespace

// The box ends (EOT) after 128 of the 5000 bytes its block 1 announced, and sends nothing
// more: one block's wait later the upload fails, and the tool says what came of what was
// announced and what X-Modem uploads expect.
TEST(XferClient, XmodemUploadOfAShortImageSaysWhatCameAndWhy)
{
    XferRig rig;
    XferOptions o;
    o.direction = XferDirection::Upload;
    o.protocol = PROTOCOL_XMODEM;
    o.port = 1;
    o.target = rig.Folder("up") + "/dump";
    platform::SetClockSpeed(100);   // the 10000-poll wait for a further block
    std::string after;
    std::thread box([&] {
        ASSERT_TRUE(AwaitFromTool(rig.pty(), CRC_REQUEST));
        rig.pty().Send(AnnouncingFrame(5000));
        ASSERT_TRUE(AwaitFromTool(rig.pty(), ACK));
        rig.pty().Send(std::vector<unsigned char>{EOT});
        ASSERT_TRUE(AwaitFromTool(rig.pty(), ACK));
        const auto rest = rig.pty().ReceiveUntilQuiet(std::chrono::milliseconds(500));
        after.assign(rest.begin(), rest.end());
    });
    ClientRun run = RunClient(o);
    box.join();
    platform::SetClockSpeed(1);
    EXPECT_EQ(run.status, EXIT_XFER_NO_DATA) << run.err;
    EXPECT_EQ(run.out, "No Send Data\n");
    EXPECT_EQ(run.err, "Waiting for the box on COM1 (" + rig.home().Path("dosdevices/com1") +
                           ") to start sending: switch the box off and on; Ctrl-C stops\n"
                       "128 / 5000 bytes   2%\n"
                       "The box ended after 128 of the 5000 bytes its first block announced.\n"
                       "X-Modem uploads expect an image with its length at bytes 12..15; "
                       "other files go by Y-Modem (--protocol ymodem).\n");
    EXPECT_EQ(after, std::string(1, static_cast<char>(CAN))) << "the worker gives up once";
    EXPECT_FALSE(std::filesystem::exists(o.target + ".bin")) << "the partial upload is deleted";
}
