// A stop of vizedo-xfer at any stage of each transfer ends the box's side too, and the same
// transfer started at once afterwards succeeds against the same box.
#include "tests/box/BoxRig.h"
#include "tests/xfer/XferRig.h"
#include "tools/vizedo-xfer/XferResult.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <thread>

namespace {

constexpr int kGuardSeconds = 120;

struct StopCase {
    const char* name;
    const char* command;                 // "download" or "upload"
    const char* protocol;
    std::vector<std::string> boxArgs;    // how the box is slowed so that the stop lands there
    std::size_t size;                    // of the file the PC sends, or of the box's sample
    const char* awaited;                 // what vizedo-xfer shows first; nullptr: a moment passes
    int signal;
    bool inTransfer;                     // the box is in the transfer when the stop lands
};

class StopThenAgain : public testing::TestWithParam<StopCase> {
protected:
    std::vector<std::string> XferArgs()
    {
        const StopCase& c = GetParam();
        if (std::string(c.command) == "download")
            return {"download", "--protocol", c.protocol, m_source};
        if (std::string(c.protocol) == "ymodem")
            return {"upload", "--protocol", "ymodem", m_rig.Folder("in")};
        return {"upload", "--protocol", "xmodem", m_rig.Folder("in") + "/dump"};
    }

    BoxRig m_rig;
    std::string m_source;
};

// The results a stop may bring: a block in flight fails as a block does, any other moment
// ends stopped.
bool StoppedStatus(int status)
{
    return status == EXIT_XFER_STOPPED || status == EXIT_XFER_NO_DATA ||
           status == EXIT_XFER_MODEL_CHECK;
}

TEST_P(StopThenAgain, TheNextTransferStartedAtOnceSucceeds)
{
    const StopCase& c = GetParam();
    const bool download = std::string(c.command) == "download";
    std::vector<std::string> boxArgs = {"--quiet", "500", "--send-protocol", c.protocol,
                                        "--sample-size", std::to_string(c.size)};
    boxArgs.insert(boxArgs.end(), c.boxArgs.begin(), c.boxArgs.end());
    ASSERT_TRUE(m_rig.StartBox(boxArgs));
    m_source = m_rig.Folder("pc") + (download ? "/image.wcs" : "/unused");
    WriteWholeFile(m_source, TestData(c.size, true));

    ChildProcess stopped(m_rig.Xfer(XferArgs()));
    if (c.awaited != nullptr)
        ASSERT_TRUE(AwaitStderr(stopped, c.awaited, 60)) << stopped.Stderr();
    else
        std::this_thread::sleep_for(std::chrono::milliseconds(400));
    stopped.Signal(c.signal);
    const int status = stopped.Wait(kGuardSeconds);
    EXPECT_TRUE(StoppedStatus(status)) << status << "\n" << stopped.Stderr();

    ChildProcess again(m_rig.Xfer(XferArgs()));
    EXPECT_EQ(again.Wait(kGuardSeconds), EXIT_XFER_SUCCESS) << again.Stderr();
    EXPECT_EQ(again.Stdout(), download ? "Download Success!!\n" : "Upload Success\n");

    // The box ended the stopped transfer as cancelled, then served the next one whole. A
    // download stopped while waiting for the box's first request may have met one already.
    const auto reports = m_rig.AwaitReports(c.inTransfer ? 2 : 1);
    ASSERT_FALSE(reports.empty());
    EXPECT_EQ(reports.back().result, "ok") << m_rig.box().Stdout();
    EXPECT_LE(reports.size(), 2u) << m_rig.box().Stdout();
    if (reports.size() == 2) {
        EXPECT_EQ(reports[0].result, "cancelled") << m_rig.box().Stdout();
    }
    m_rig.StopBox(SIGTERM);
}

const char* const kMiddle = " 30%";

// Downloads: the box's requests come every --offer ms, its answers --delay ms late. Uploads:
// the box starts --delay ms after the PC's request, and --baud paces its blocks.
INSTANTIATE_TEST_SUITE_P(
    Cases, StopThenAgain,
    testing::Values(
        StopCase{"XmodemDownloadStartWait", "download", "xmodem", {"--offer", "1500"}, 3000, nullptr, SIGINT, false},
        StopCase{"XmodemDownloadBlock1", "download", "xmodem", {"--offer", "100", "--delay", "800"}, 1100, nullptr, SIGTERM, true},
        StopCase{"XmodemDownloadMiddle", "download", "xmodem", {"--offer", "100", "--delay", "20"}, 100000, kMiddle, SIGHUP, true},
        StopCase{"YmodemDownloadStartWait", "download", "ymodem", {"--offer", "1500"}, 3000, nullptr, SIGTERM, false},
        StopCase{"YmodemDownloadBlock1", "download", "ymodem", {"--offer", "100", "--delay", "300"}, 1100, kProgressShown, SIGINT, true},
        StopCase{"YmodemDownloadMiddle", "download", "ymodem", {"--offer", "100", "--delay", "20"}, 100000, kMiddle, SIGTERM, true},
        StopCase{"YmodemDownloadEndExchange", "download", "ymodem", {"--offer", "100", "--delay", "300"}, 1024, kEndExchangeShown, SIGHUP, true},
        StopCase{"XmodemUploadStartWait", "upload", "xmodem", {"--delay", "1000"}, 100, nullptr, SIGINT, true},
        StopCase{"XmodemUploadBlock1", "upload", "xmodem", {"--baud", "9600"}, 2000, nullptr, SIGTERM, true},
        StopCase{"XmodemUploadMiddle", "upload", "xmodem", {"--baud", "115200"}, 60000, kMiddle, SIGHUP, true},
        StopCase{"YmodemUploadStartWait", "upload", "ymodem", {"--delay", "1000"}, 100, nullptr, SIGTERM, true},
        StopCase{"YmodemUploadBlock1", "upload", "ymodem", {"--baud", "9600"}, 2000, nullptr, SIGINT, true},
        StopCase{"YmodemUploadMiddle", "upload", "ymodem", {"--baud", "115200"}, 60000, kMiddle, SIGHUP, true},
        StopCase{"YmodemUploadEndExchange", "upload", "ymodem", {"--delay", "300"}, 1024, kEndExchangeShown, SIGINT, true}),
    CaseName());

}  // namespace
