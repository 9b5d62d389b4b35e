// vizedo-xfer as a program: arguments, help, exit statuses, and stops by signal.
#include "protocol/Blocks.h"
#include "tests/support/Sleeper.h"
#include "tests/xfer/XferRig.h"
#include "tools/vizedo-xfer/XferResult.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>

TEST(XferCli, HelpDocumentsCommandsOptionsAndStatuses)
{
    XferRig rig;
    ChildProcess xfer(rig.Xfer({"--help"}));
    ASSERT_EQ(xfer.Wait(30), 0);
    std::string help = xfer.Stdout();
    for (const char* word : {"download", "upload", "--protocol xmodem|ymodem", "--port N",
                             "--device PATH", "--baud B", "--data 5..8",
                             "--parity none|odd|even|mark|space", "--stop 1|2", "Serial.ini",
                             "tmp_upload.wcs", "Exit status", "SetTop Power Off and On",
                             "No Send Data", "Model Version Check", "Ctrl-C",
                             "--start-timeout SECONDS", "switch the box\noff and on; Ctrl-C stops",
                             "the line to the box was lost"})
        EXPECT_NE(help.find(word), std::string::npos) << word;
}

TEST(XferCli, BadArgumentsExitWithStatus2AndAMessage)
{
    XferRig rig;
    ChildProcess xfer(rig.Xfer({"download", "--protocol", "kermit", "f"}));
    EXPECT_EQ(xfer.Wait(30), EXIT_XFER_USAGE);
    EXPECT_EQ(xfer.Stderr(), "vizedo-xfer: bad --protocol 'kermit' (xmodem or ymodem)\n"
                             "Try 'vizedo-xfer --help'.\n");
    EXPECT_EQ(xfer.Stdout(), "");
}

TEST(XferCli, MissingFileExitsWithItsStatus)
{
    XferRig rig;
    ChildProcess xfer(rig.Xfer({"download", "--protocol", "ymodem", "--port", "1",
                                rig.home().Path("absent.wcs")}));
    EXPECT_EQ(xfer.Wait(30), EXIT_XFER_FILE);
    EXPECT_NE(xfer.Stderr().find("Not Find - DownLoad File!!"), std::string::npos);
}

// The program itself: the wait is announced at once, on stderr, and the limit (platform time,
// run 100 times faster here) ends it with status 10 and the window's words.
TEST(XferCli, StartTimeoutEndsTheWaitWithStatus10)
{
    XferRig rig;
    WriteWholeFile(rig.home().Path("image.wcs"), "data");
    ChildLaunch launch = rig.Xfer({"download", "--protocol", "ymodem", "--port", "1",
                                   "--start-timeout", "5", rig.home().Path("image.wcs")});
    launch.env.push_back("VIZEDO_CLOCK_SPEED=100");
    ChildProcess xfer(launch);
    EXPECT_EQ(xfer.Wait(60), EXIT_XFER_NO_HANDSHAKE) << xfer.Stderr();
    EXPECT_EQ(xfer.Stdout(), "SetTop Power Off and On\n");
    const std::string device = rig.home().Path("dosdevices/com1");
    EXPECT_EQ(xfer.Stderr(), "Waiting for the box on COM1 (" + device + ") to ask for " +
                                 rig.home().Path("image.wcs") +
                                 ": switch the box off and on; Ctrl-C stops (giving up after 5 s)\n"
                                 "COM1 (" + device + "): the box did not start within 5 s\n");
    EXPECT_TRUE(FolderEntries(rig.home().lockDir()).empty());
}

// A folder where an X-Modem upload expects a file name would have become "FOLDER.bin" beside
// it, or a hidden ".bin" inside it: refused with the reason before the port is opened.
TEST(XferCli, XmodemUploadIntoAFolderIsRefusedWithTheReason)
{
    XferRig rig;
    const std::string folder = rig.Folder("in");
    for (const std::string& target : {folder, folder + "/", rig.home().Path("new") + "/"}) {
        SCOPED_TRACE(target);
        ChildProcess xfer(rig.Xfer({"upload", "--protocol", "xmodem", "--port", "1", target}));
        EXPECT_EQ(xfer.Wait(30), EXIT_XFER_FILE);
        const std::string example =
            target + (target.ends_with('/') ? "" : "/") + "dump.bin";
        EXPECT_EQ(xfer.Stderr(), target + " names a folder: an X-Modem upload receives into a "
                                          "file; give a file name, such as " + example + "\n");
        EXPECT_EQ(xfer.Stdout(), "");
        EXPECT_TRUE(FolderEntries(folder).empty());
        EXPECT_FALSE(std::filesystem::exists(folder + ".bin"));
        EXPECT_TRUE(FolderEntries(rig.home().lockDir()).empty());
    }
}

struct StopCase {
    const char* name;
    int signal;
    const char* protocol;
    const char* target;   // inside the scratch folder "up"
};

class XferCliStop : public testing::TestWithParam<StopCase> {};

// The tool waits for the box, which never answers; the signal stops it like Cancel does. The
// port's lock file, held meanwhile, goes with the port, and no file of the stopped upload stays
// (an X-Modem dump cut short would later read as a whole one).
TEST_P(XferCliStop, StopsCleanlyWithTheStoppedStatus)
{
    XferRig rig;
    const StopCase& c = GetParam();
    std::string folder = rig.Folder("up");
    std::string target = *c.target ? folder + "/" + c.target : folder;
    ChildProcess xfer(rig.Xfer({"upload", "--protocol", c.protocol, target}));
    ASSERT_TRUE(rig.AwaitByteFromTool(CRC_REQUEST));
    EXPECT_EQ(ReadWholeFile(rig.home().PtyLockFile(rig.pty().slavePath())), LockText(xfer.pid()));
    xfer.Signal(c.signal);
    EXPECT_EQ(xfer.Wait(60), EXIT_XFER_STOPPED) << xfer.Stderr();
    EXPECT_TRUE(FolderEntries(rig.home().lockDir()).empty());
    EXPECT_NE(xfer.Stdout().find("Stopped"), std::string::npos) << xfer.Stdout();
    EXPECT_EQ(FolderEntries(folder), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(
    Signals, XferCliStop,
    testing::Values(StopCase{"YmodemUploadSigterm", SIGTERM, "ymodem", ""},
                    StopCase{"YmodemUploadSigint", SIGINT, "ymodem", ""},
                    StopCase{"XmodemUploadSighup", SIGHUP, "xmodem", "dump"}),
    [](const testing::TestParamInfo<StopCase>& info) { return info.param.name; });
