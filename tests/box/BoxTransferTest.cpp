// vizedo-xfer against vizedo-box: the four transfers arrive byte for byte, one box serves
// them in any order, and each ends with the box's report line.
#include "protocol/Blocks.h"
#include "tests/box/BoxRig.h"
#include "tests/xfer/XferRig.h"
#include "tools/vizedo-box/Crc32.h"
#include "tools/vizedo-xfer/XferResult.h"

#include <gtest/gtest.h>

#include <csignal>

namespace {

// Bounds each wait for a vizedo-xfer, so a stuck transfer fails the test instead of hanging it.
constexpr int kGuardSeconds = 120;

// Uses the box's own CRC-32 over the raw bytes, so the result compares directly with a report's
// crc32.
std::uint32_t CrcOf(const std::string& data)
{
    return box::Crc32(reinterpret_cast<const std::uint8_t*>(data.data()), data.size());
}

// Checks a report of a clean transfer: result ok and no retries. The block count is left to the
// callers that know it.
void ExpectReport(const BoxReport& r, const char* protocol, const char* direction,
                  const std::string& name, const std::string& data)
{
    EXPECT_EQ(r.protocol, protocol);
    EXPECT_EQ(r.direction, direction);
    EXPECT_EQ(r.result, "ok");
    EXPECT_EQ(r.name, name);
    EXPECT_EQ(r.size, data.size());
    EXPECT_EQ(r.crc32, CrcOf(data));
    EXPECT_EQ(r.retries, 0u);
}

// A size of 1025 names its case "Bytes1025".
std::string SizeName(const testing::TestParamInfo<std::size_t>& info)
{
    return "Bytes" + std::to_string(info.param);
}

// Runs one vizedo-xfer to its end and checks its result line.
void RunXfer(BoxRig& rig, const std::vector<std::string>& args, int status, const char* text)
{
    // Stdout must be exactly the result text plus a newline, so any extra output fails the check.
    ChildProcess xfer(rig.Xfer(args));
    EXPECT_EQ(xfer.Wait(kGuardSeconds), status) << xfer.Stderr();
    EXPECT_EQ(xfer.Stdout(), std::string(text) + "\n");
}

// The PC's side of each transfer, with the file it sends or the folder it receives into.
struct Pc {
    BoxRig& rig;

    // Writing to a name that already exists overwrites it; the session test reuses list.wcs this
    // way to send different contents.
    std::string Source(const std::string& name, const std::string& data) const
    {
        const std::string path = rig.Folder("pc") + "/" + name;
        WriteWholeFile(path, data);
        return path;
    }
    void Download(const char* protocol, const std::string& path) const
    {
        // A download goes from the PC to the box and must end with success and "Download
        // Success!!".
        RunXfer(rig, {"download", "--protocol", protocol, path}, EXIT_XFER_SUCCESS,
                "Download Success!!");
    }
    void Upload(const char* protocol, const std::string& target) const
    {
        // An upload goes from the box to the PC, into the folder or file named by `target`.
        RunXfer(rig, {"upload", "--protocol", protocol, target}, EXIT_XFER_SUCCESS,
                "Upload Success");
    }
};

}  // namespace

class BoxYmodemDownload : public testing::TestWithParam<std::size_t> {};

TEST_P(BoxYmodemDownload, StoredUnderItsNameByteForByte)
{
    BoxRig rig;
    // A Y-Modem download keeps the name the PC sends, unlike X-Modem, which gets a generated name.
    ASSERT_TRUE(rig.StartBox({"--offer", "100"}));
    const std::string data = TestData(GetParam());
    Pc{rig}.Download("ymodem", Pc{rig}.Source("image.wcs", data));
    const auto reports = rig.AwaitReports(1);
    ASSERT_EQ(reports.size(), 1u);
    ExpectReport(reports[0], "ymodem", "download", "image.wcs", data);
    EXPECT_EQ(reports[0].blocks, BlockCount(static_cast<std::uint32_t>(data.size())));
    // The store must hold this one file and nothing else.
    EXPECT_EQ(FolderEntries(rig.Store()), std::vector<std::string>{"image.wcs"});
    EXPECT_TRUE(ReadWholeFile(rig.Store() + "/image.wcs") == data);
    rig.StopBox(SIGTERM);
}

// 0 tests an empty file, 1024 exactly one large block, and 1025 one byte past it.
INSTANTIATE_TEST_SUITE_P(Sizes, BoxYmodemDownload,
                         testing::Values<std::size_t>(0, 1, 1024, 1025, 3000, 100000), SizeName);

// Size, whether the image carries its length at bytes 12..15, whether the box asks for
// 8-bit checksums.
using XmodemDownloadCase = std::tuple<std::size_t, bool, bool>;

// The case {3000, true, true} is named "Bytes3000WithLengthChecksum".
std::string XmodemDownloadName(const testing::TestParamInfo<XmodemDownloadCase>& info)
{
    return "Bytes" + std::to_string(std::get<0>(info.param)) +
           (std::get<1>(info.param) ? "WithLength" : "") +
           (std::get<2>(info.param) ? "Checksum" : "");
}

class BoxXmodemDownload : public testing::TestWithParam<XmodemDownloadCase> {};

// An image with its length is kept at that length; any other keeps whole blocks.
TEST_P(BoxXmodemDownload, StoredAtTheImageLengthOrPadded)
{
    BoxRig rig;
    auto [size, lengthAt12, checksum] = GetParam();
    std::vector<std::string> args = {"--offer", "100", "--quiet", "2000"};
    if (checksum)
        args.push_back("--checksum");
    ASSERT_TRUE(rig.StartBox(args));
    const std::string data = TestData(size, lengthAt12);
    Pc{rig}.Download("xmodem", Pc{rig}.Source("fw.bin", data));
    // The length is kept only when the image carries it and has bytes 12..15, that is, at least 16
    // bytes. The case {1, true, false} is too short, so it expects padding to whole blocks, while
    // {127, true, false} expects exactly 127 bytes.
    const std::string kept = lengthAt12 && size >= 16 ? data : PaddedToBlocks(data);
    const auto reports = rig.AwaitReports(1);
    ASSERT_EQ(reports.size(), 1u);
    // The number in the stored name follows the transfer's place in the box's session. The session
    // tests expect xmodem-2 after one upload and xmodem-3 after two transfers.
    ExpectReport(reports[0], "xmodem", "download", "xmodem-1.bin", kept);
    EXPECT_TRUE(ReadWholeFile(rig.Store() + "/xmodem-1.bin") == kept);
    rig.StopBox(SIGTERM);
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, BoxXmodemDownload,
    testing::Values(XmodemDownloadCase{16, true, false}, XmodemDownloadCase{127, true, false},
                    XmodemDownloadCase{1024, true, false}, XmodemDownloadCase{1025, true, false},
                    XmodemDownloadCase{3000, true, false}, XmodemDownloadCase{100000, true, false},
                    XmodemDownloadCase{3000, true, true}, XmodemDownloadCase{1, true, false},
                    XmodemDownloadCase{3000, false, false}, XmodemDownloadCase{1025, false, true}),
    XmodemDownloadName);

class BoxYmodemUpload : public testing::TestWithParam<std::size_t> {};

TEST_P(BoxYmodemUpload, ArrivesUnderTheAnnouncedNameByteForByte)
{
    BoxRig rig;
    const std::string data = TestData(GetParam());
    const std::string source = rig.Folder("box") + "/dump.wcs";
    WriteWholeFile(source, data);
    // The announced name is the base name of the --send file, dump.wcs.
    ASSERT_TRUE(rig.StartBox({"--send", source}));
    const std::string folder = rig.Folder("in");
    Pc{rig}.Upload("ymodem", folder);
    EXPECT_EQ(FolderEntries(folder), std::vector<std::string>{"dump.wcs"});
    EXPECT_TRUE(ReadWholeFile(folder + "/dump.wcs") == data);
    const auto reports = rig.AwaitReports(1);
    ASSERT_EQ(reports.size(), 1u);
    ExpectReport(reports[0], "ymodem", "upload", "dump.wcs", data);
    // Upload reports count blocks the same way as download reports, through BlockCount of the
    // size.
    EXPECT_EQ(reports[0].blocks, BlockCount(static_cast<std::uint32_t>(data.size())));
    rig.StopBox(SIGTERM);
}

INSTANTIATE_TEST_SUITE_P(Sizes, BoxYmodemUpload,
                         testing::Values<std::size_t>(0, 1, 1024, 1025, 3000, 100000), SizeName);

class BoxXmodemUpload : public testing::TestWithParam<std::size_t> {};

// The PC keeps whole blocks of the dump, whose length it reads from bytes 12..15.
TEST_P(BoxXmodemUpload, ArrivesPaddedToWholeBlocks)
{
    BoxRig rig;
    // X-Modem uploads need a length at bytes 12..15, so the test data carries one.
    const std::string data = TestData(GetParam(), true);
    const std::string source = rig.Folder("box") + "/dump.img";
    WriteWholeFile(source, data);
    ASSERT_TRUE(rig.StartBox({"--send", source, "--send-protocol", "xmodem"}));
    const std::string target = rig.Folder("in") + "/dump.bin";
    Pc{rig}.Upload("xmodem", target);
    EXPECT_TRUE(ReadWholeFile(target) == PaddedToBlocks(data));
    const auto reports = rig.AwaitReports(1);
    ASSERT_EQ(reports.size(), 1u);
    // The box reports the unpadded source and its own file name, while the PC's file is padded.
    ExpectReport(reports[0], "xmodem", "upload", "dump.img", data);
    rig.StopBox(SIGTERM);
}

// 16 is the smallest size that holds the length field.
INSTANTIATE_TEST_SUITE_P(Sizes, BoxXmodemUpload,
                         testing::Values<std::size_t>(0, 16, 1000, 1025, 100000), SizeName);

// Without --send the box sends a generated dump that announces its own length.
TEST(BoxSample, UploadsADumpThatCarriesItsLength)
{
    BoxRig rig;
    ASSERT_TRUE(rig.StartBox({"--send-protocol", "xmodem", "--sample-size", "5000"}));
    const std::string target = rig.Folder("in") + "/sample.bin";
    Pc{rig}.Upload("xmodem", target);
    const std::string got = ReadWholeFile(target);
    // 5000 bytes pad to 40 blocks of 128, which is 5120 bytes.
    ASSERT_EQ(got.size(), 5120u);
    // 5000 is 0x1388, stored low byte first.
    EXPECT_EQ(got.substr(12, 4), std::string("\x88\x13\x00\x00", 4));   // 5000
    // The padding is 5120 − 5000 = 120 bytes of BLOCK_PAD.
    EXPECT_EQ(got.substr(5000), std::string(120, static_cast<char>(BLOCK_PAD)));
    const auto reports = rig.AwaitReports(1);
    ASSERT_EQ(reports.size(), 1u);
    // The report covers only the 5000 announced bytes and names the generated dump sample.bin.
    ExpectReport(reports[0], "xmodem", "upload", "sample.bin", got.substr(0, 5000));
    rig.StopBox(SIGTERM);
}

// One running box serves downloads and uploads in any order; an X-Modem image ends at once
// when the PC asks for an upload next.
TEST(BoxSession, ServesTransfersInAnyOrder)
{
    BoxRig rig;
    const std::string dump = TestData(7000, true);
    const std::string sent = rig.Folder("box") + "/dump.wcs";
    WriteWholeFile(sent, dump);
    // The long --quiet value lets the PC's next command arrive while the X-Modem download is still
    // open.
    ASSERT_TRUE(rig.StartBox({"--send", sent, "--offer", "100", "--quiet", "30000"}));
    Pc pc{rig};
    const std::string image = TestData(5000, true);
    const std::string wcs = TestData(2500);
    const std::string in = rig.Folder("in");
    pc.Upload("ymodem", in);
    pc.Download("xmodem", pc.Source("fw.bin", image));
    pc.Upload("ymodem", in);
    pc.Download("ymodem", pc.Source("list.wcs", wcs));
    pc.Download("ymodem", pc.Source("list.wcs", image));
    // Five transfers, so five reports, read in the order the box wrote them.
    const auto reports = rig.AwaitReports(5, 30);
    ASSERT_EQ(reports.size(), 5u);
    ExpectReport(reports[0], "ymodem", "upload", "dump.wcs", dump);
    ExpectReport(reports[1], "xmodem", "download", "xmodem-2.bin", image);
    ExpectReport(reports[2], "ymodem", "upload", "dump.wcs", dump);
    ExpectReport(reports[3], "ymodem", "download", "list.wcs", wcs);
    ExpectReport(reports[4], "ymodem", "download", "list.wcs", image);
    // The second upload of dump.wcs into the same folder arrives as dump(1).wcs instead of
    // overwriting the first.
    EXPECT_EQ(FolderEntries(in), (std::vector<std::string>{"dump(1).wcs", "dump.wcs"}));
    EXPECT_TRUE(ReadWholeFile(in + "/dump(1).wcs") == dump);
    EXPECT_EQ(FolderEntries(rig.Store()), (std::vector<std::string>{"list.wcs", "xmodem-2.bin"}));
    EXPECT_TRUE(ReadWholeFile(rig.Store() + "/xmodem-2.bin") == image);
    // The second download of list.wcs replaced the first, so the store holds the image.
    EXPECT_TRUE(ReadWholeFile(rig.Store() + "/list.wcs") == image);
    rig.StopBox(SIGINT);
}

TEST(BoxSession, XmodemUploadsBetweenDownloads)
{
    BoxRig rig;
    ASSERT_TRUE(rig.StartBox({"--send-protocol", "xmodem", "--sample-size", "3000", "--offer",
                              "100", "--quiet", "500"}));
    Pc pc{rig};
    const std::string image = TestData(1500, true);
    const std::string wcs = TestData(4000);
    const std::string in = rig.Folder("in");
    // The target of an X-Modem upload is given without an extension, and the PC saves it as
    // one.bin.
    pc.Upload("xmodem", in + "/one");
    pc.Download("ymodem", pc.Source("a.wcs", wcs));
    pc.Download("xmodem", pc.Source("fw.bin", image));
    pc.Upload("xmodem", in + "/two");
    const auto reports = rig.AwaitReports(4, 30);
    ASSERT_EQ(reports.size(), 4u);
    EXPECT_EQ(reports[0].direction, "upload");
    ExpectReport(reports[1], "ymodem", "download", "a.wcs", wcs);
    ExpectReport(reports[2], "xmodem", "download", "xmodem-3.bin", image);
    EXPECT_EQ(reports[3].direction, "upload");
    // Both uploads send the same generated 3000-byte sample, so their CRCs match.
    EXPECT_EQ(reports[3].crc32, reports[0].crc32);
    EXPECT_EQ(ReadWholeFile(in + "/one.bin"), ReadWholeFile(in + "/two.bin"));
    // The 3000 sample bytes pad to 24 blocks of 128, which is 3072 bytes.
    EXPECT_EQ(ReadWholeFile(in + "/one.bin").size(), 3072u);
    rig.StopBox(SIGTERM);
}

// A file that is no image, sent by X-Modem: its bytes 12..15 announce far more than it holds.
// The box sends it whole and ends; one block's wait later the PC fails the upload, says what
// came of what was announced, and that X-Modem uploads expect an image.
TEST(BoxXmodemUploadOfANonImage, EndsOneBlockWaitAfterTheBox)
{
    BoxRig rig;
    const std::string data = TestData(3000);
    std::uint32_t announced = 0;
    // Reads bytes 12..15 of the data low byte first, the same way the sample dump stores its
    // length.
    for (unsigned i = 0; i < 4; ++i)
        announced |= std::uint32_t(static_cast<unsigned char>(data[12 + i])) << (8 * i);
    // Unless the noise announces more than the 3072 bytes actually sent, the PC would not be left
    // waiting for further blocks.
    ASSERT_GT(announced, PaddedToBlocks(data).size()) << "the noise must not hold the length";
    const std::string source = rig.Folder("box") + "/notes.txt";
    WriteWholeFile(source, data);
    ASSERT_TRUE(rig.StartBox({"--send", source, "--send-protocol", "xmodem"}));
    // The 10000-poll wait for a further block in a tenth of the time.
    ChildProcess xfer(rig.Xfer({"upload", "--protocol", "xmodem", rig.Folder("in") + "/dump"}, 10));
    // The transfer fails with the no-data status even though every sent byte arrived.
    EXPECT_EQ(xfer.Wait(kGuardSeconds), EXIT_XFER_NO_DATA) << xfer.Stderr();
    EXPECT_EQ(xfer.Stdout(), "No Send Data\n");
    const std::string expected = "The box ended after " +
                                 std::to_string(PaddedToBlocks(data).size()) + " of the " +
                                 std::to_string(announced) +
                                 " bytes its first block announced.\n"
                                 "X-Modem uploads expect an image with its length at bytes 12..15";
    EXPECT_NE(xfer.Stderr().find(expected), std::string::npos) << xfer.Stderr();
    const auto reports = rig.AwaitReports(1);
    ASSERT_EQ(reports.size(), 1u);
    // The box counts its side as complete, so its report says ok while the PC's transfer fails.
    EXPECT_EQ(reports[0].result, "ok") << "the box sent it all";
    rig.StopBox(SIGTERM);
}
