// vizedo-xfer on one end of a pty, lrzsz (with the flush shim) on the other.
#include "protocol/Blocks.h"
#include "tests/xfer/XferRig.h"
#include "tools/vizedo-xfer/XferResult.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <thread>

namespace {

// The limit passed to every Wait in this file, for the tool and for the lrzsz program alike.
constexpr int kGuardSeconds = 180;

// lrzsz flushes its input when it starts; give it that moment before the other side talks.
void LetItSettle()
{
    // Called only where lrzsz is started before the side that speaks to it, so its opening flush
    // is over before the first byte arrives.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
}

// Turns the size into the instance name; for example, 1025 gives "Bytes1025".
std::string SizeName(const testing::TestParamInfo<std::size_t>& info)
{
    return "Bytes" + std::to_string(info.param);
}

// 0 is an empty file. 1024 and 1025 sit on either side of one whole 1 KiB block, and 1048576 is 1
// MiB.
const auto kSizes = testing::Values<std::size_t>(0, 1, 1000, 1024, 1025, 100000, 1048576);

}  // namespace

class YmodemDownloadToRb : public testing::TestWithParam<std::size_t> {};

TEST_P(YmodemDownloadToRb, ArrivesByteIdentical)
{
    XferRig rig;
    std::string data = TestData(GetParam());
    std::string source = rig.Folder("out") + "/image.wcs";
    WriteWholeFile(source, data);
    std::string received = rig.Folder("in");
    // The tool starts first and rb second, with no pause between them.
    ChildProcess xfer(rig.Xfer({"download", "--protocol", "ymodem", "--port", "1", source}));
    ChildProcess rb(rig.Lrzsz({"rb"}, received));
    EXPECT_EQ(xfer.Wait(kGuardSeconds), EXIT_XFER_SUCCESS) << xfer.Stderr();
    EXPECT_EQ(xfer.Stdout(), "Download Success!!\n");
    EXPECT_EQ(rb.Wait(kGuardSeconds), 0) << rb.Stderr();
    // Exactly one entry, under the name given to the source, so the name reached rb intact.
    EXPECT_EQ(FolderEntries(received), std::vector<std::string>{"image.wcs"});
    // Comparing with == inside EXPECT_TRUE keeps a failure from printing both strings, which can
    // be 1 MiB each.
    EXPECT_TRUE(ReadWholeFile(received + "/image.wcs") == data);
}

INSTANTIATE_TEST_SUITE_P(Sizes, YmodemDownloadToRb, kSizes, SizeName);

// File size, and whether sb sends 1 KiB blocks (-k).
using SbCase = std::tuple<std::size_t, bool>;

class YmodemUploadFromSb : public testing::TestWithParam<SbCase> {};

TEST_P(YmodemUploadFromSb, ArrivesByteIdenticalUnderTheAnnouncedName)
{
    XferRig rig;
    auto [size, longBlocks] = GetParam();
    std::string data = TestData(size);
    std::string source = rig.Folder("out") + "/dump.wcs";
    WriteWholeFile(source, data);
    std::string folder = rig.Folder("in");
    std::vector<std::string> sb = {"sb"};
    if (longBlocks)
        sb.push_back("-k");
    sb.push_back(source);
    // sb starts first and runs in the source's folder.
    ChildProcess sender(rig.Lrzsz(sb, rig.Folder("out")));
    LetItSettle();
    // The tool gets only a folder; the file's name in it comes from the sender.
    ChildProcess xfer(rig.Xfer({"upload", "--protocol", "ymodem", "--port", "1", folder}));
    EXPECT_EQ(xfer.Wait(kGuardSeconds), EXIT_XFER_SUCCESS) << xfer.Stderr();
    EXPECT_EQ(xfer.Stdout(), "Upload Success\n");
    EXPECT_EQ(sender.Wait(kGuardSeconds), 0) << sender.Stderr();
    EXPECT_EQ(FolderEntries(folder), std::vector<std::string>{"dump.wcs"});
    EXPECT_TRUE(ReadWholeFile(folder + "/dump.wcs") == data);
}

// Crosses the seven sizes with both block settings, 14 instances; the name gets a "K" suffix with
// -k, as in "Bytes1025K".
INSTANTIATE_TEST_SUITE_P(
    Sizes, YmodemUploadFromSb,
    testing::Combine(kSizes, testing::Bool()),
    [](const testing::TestParamInfo<SbCase>& info) {
        return "Bytes" + std::to_string(std::get<0>(info.param)) + (std::get<1>(info.param) ? "K" : "");
    });

TEST(YmodemUploadFromSb, TakenNameGetsNumbered)
{
    XferRig rig;
    std::string data = TestData(3000);
    std::string source = rig.Folder("out") + "/log.txt";
    WriteWholeFile(source, data);
    std::string folder = rig.Folder("in");
    // An older file already holds the announced name and must survive the upload unchanged.
    WriteWholeFile(folder + "/log.txt", "older");
    ChildProcess sender(rig.Lrzsz({"sb", "-k", source}, rig.Folder("out")));
    LetItSettle();
    ChildProcess xfer(rig.Xfer({"upload", "--protocol", "ymodem", "--port", "1", folder}));
    EXPECT_EQ(xfer.Wait(kGuardSeconds), EXIT_XFER_SUCCESS) << xfer.Stderr();
    EXPECT_EQ(sender.Wait(kGuardSeconds), 0) << sender.Stderr();
    // The new data take the first numbered form, while the old file keeps its name.
    EXPECT_EQ(FolderEntries(folder), (std::vector<std::string>{"log(1).txt", "log.txt"}));
    EXPECT_TRUE(ReadWholeFile(folder + "/log(1).txt") == data);
    EXPECT_EQ(ReadWholeFile(folder + "/log.txt"), "older");
}

// A folder whose path is far beyond the 260 characters of other systems.
TEST(YmodemUploadFromSb, IntoALongPath)
{
    XferRig rig;
    // The receiving folder lies deep inside the rig's home, while the source stays in the short
    // "out" folder.
    const std::string folder = rig.home().DeepFolder(600);
    const std::string data = TestData(3000);
    const std::string source = rig.Folder("out") + "/dump.wcs";
    WriteWholeFile(source, data);
    ChildProcess sender(rig.Lrzsz({"sb", "-k", source}, rig.Folder("out")));
    LetItSettle();
    ChildProcess xfer(rig.Xfer({"upload", "--protocol", "ymodem", "--port", "1", folder}));
    EXPECT_EQ(xfer.Wait(kGuardSeconds), EXIT_XFER_SUCCESS) << xfer.Stderr();
    EXPECT_EQ(sender.Wait(kGuardSeconds), 0) << sender.Stderr();
    EXPECT_EQ(FolderEntries(folder), std::vector<std::string>{"dump.wcs"});
    EXPECT_TRUE(ReadWholeFile(folder + "/dump.wcs") == data);
}

class XmodemUploadFromSx : public testing::TestWithParam<std::size_t> {};

// The box's X-Modem files carry their length in bytes 12..15; the file holds whole blocks.
TEST_P(XmodemUploadFromSx, HoldsTheDataPaddedToWholeBlocks)
{
    XferRig rig;
    std::string data = TestData(GetParam(), true);
    std::string source = rig.Folder("out") + "/fw.img";
    WriteWholeFile(source, data);
    std::string folder = rig.Folder("in");
    ChildProcess sender(rig.Lrzsz({"sx", "-k", source}, rig.Folder("out")));
    LetItSettle();
    // The target has no extension, and the tool saves it as dump.bin.
    ChildProcess xfer(rig.Xfer({"upload", "--protocol", "xmodem", "--port", "1", folder + "/dump"}));
    EXPECT_EQ(xfer.Wait(kGuardSeconds), EXIT_XFER_SUCCESS) << xfer.Stderr();
    EXPECT_EQ(xfer.Stdout(), "Upload Success\n");
    EXPECT_EQ(sender.Wait(kGuardSeconds), 0) << sender.Stderr();
    EXPECT_EQ(FolderEntries(folder), std::vector<std::string>{"dump.bin"});
    // The receiver cannot know the exact length, so the file holds the data padded out to whole
    // blocks.
    EXPECT_TRUE(ReadWholeFile(folder + "/dump.bin") == PaddedToBlocks(data));
}

INSTANTIATE_TEST_SUITE_P(Sizes, XmodemUploadFromSx,
                         testing::Values<std::size_t>(0, 16, 1000, 1025, 100000), SizeName);

class XmodemDownloadToRx : public testing::TestWithParam<std::size_t> {};

// No EOT follows the last block; once the tool is done, the test ends rx's wait with one.
TEST_P(XmodemDownloadToRx, ReceiverHoldsEveryByteSent)
{
    XferRig rig;
    std::string data = TestData(GetParam());
    std::string source = rig.Folder("out") + "/fw.bin";
    WriteWholeFile(source, data);
    std::string target = rig.Folder("in") + "/fw.bin";
    ChildProcess xfer(rig.Xfer({"download", "--protocol", "xmodem", "--port", "1", source}));
    LetItSettle();
    // rx starts after the tool, with the pause between them, and writes to the full target path.
    ChildProcess rx(rig.Lrzsz({"rx", "-c", "-U", target}, rig.Folder("in")));
    EXPECT_EQ(xfer.Wait(kGuardSeconds), EXIT_XFER_SUCCESS) << xfer.Stderr();
    EXPECT_EQ(xfer.Stdout(), "Download Success!!\n");
    // Only after the tool has exited does the test write one EOT to the slave side; this is what
    // ends rx's wait.
    rig.WriteToSlave(std::string(1, static_cast<char>(EOT)));
    EXPECT_EQ(rx.Wait(kGuardSeconds), 0) << rx.Stderr();
    // rx keeps the padding of the last block, so the expected file is the padded data.
    EXPECT_TRUE(ReadWholeFile(target) == PaddedToBlocks(data));
}

INSTANTIATE_TEST_SUITE_P(Sizes, XmodemDownloadToRx,
                         testing::Values<std::size_t>(0, 1, 1025, 100000), SizeName);

// Left alone, rx waits for the EOT this protocol never sends, gives up and says so; with -U it
// keeps what it received.
TEST(XmodemDownloadToRx, ReceiverGivesUpWaitingForEotButKeepsTheData)
{
    XferRig rig;
    std::string data = TestData(5000);
    std::string source = rig.Folder("out") + "/fw.bin";
    WriteWholeFile(source, data);
    std::string target = rig.Folder("in") + "/fw.bin";
    ChildProcess xfer(rig.Xfer({"download", "--protocol", "xmodem", "--port", "1", source}));
    LetItSettle();
    ChildProcess rx(rig.Lrzsz({"rx", "-c", "-U", target}, rig.Folder("in")));
    EXPECT_EQ(xfer.Wait(kGuardSeconds), EXIT_XFER_SUCCESS) << xfer.Stderr();
    // Here no EOT is written, so the status is rx's own verdict after giving up.
    int status = rx.Wait(kGuardSeconds);
    // Both the status and stderr are recorded and printed so that they show in the test output
    // even when the test passes.
    RecordProperty("rx_status", status);
    RecordProperty("rx_stderr", rx.Stderr());
    std::printf("rx exit status %d, stderr:\n%s\n", status, rx.Stderr().c_str());
    // 128 is the status this test expects from rx after it gives up waiting for EOT.
    EXPECT_EQ(status, 128);
    // Even after giving up, rx has kept every block received, padding included.
    EXPECT_TRUE(ReadWholeFile(target) == PaddedToBlocks(data));
}
