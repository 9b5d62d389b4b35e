/*
 * Checks the Ymodem receiving side. Each test runs RunUpload into home's tmp_upload.wcs while a
 * script plays the sending box, with YmodemUploadBox's SendHeader, SendBlocks and EndExchange
 * covering the normal steps. After the run, the tests check the recorder's messages, the name kept
 * in session.m_szRecvName and the bytes written to the file. The expected message lists open with
 * UploadFileName once a header is taken and close with ReceiveProgress(0, 0) and UploadSaved.
 * Every failing or stopped run expects UploadSaved(RESULT_STOPPED), whatever result it reported
 * before.
 */
#include "tests/protocol/TransferFixture.h"
#include "tests/protocol/BoxScripts.h"

#include "protocol/Blocks.h"
#include "protocol/Messages.h"
#include "protocol/Status.h"

#include <cstring>

namespace {

using YmodemUploadTest = TransferTest;
using namespace YmodemUploadBox;

// The size announced in the header and the lengths of the data blocks the box sends. The blocks
// may add up to more than the size.
struct UploadCase {
    std::uint32_t size;
    std::vector<std::size_t> lengths;
};

TEST_F(YmodemUploadTest, KeepsTheAnnouncedBytesOfTheBlocks)
{
    // 1500 is sent in 2048 bytes and 1024 in exactly one block. 0 comes with no blocks at all. 300
    // is sent in three 128-byte blocks, 384 bytes in all.
    const UploadCase cases[] = {{1500, {1024, 1024}}, {1024, {1024}}, {0, {}}, {300, {128, 128, 128}}};
    for (const UploadCase& c : cases) {
        SCOPED_TRACE(c.size);
        std::vector<Bytes> blocks;
        Bytes all;
        for (std::size_t length : c.lengths) {
            // Seeding each block's pattern with its index makes the blocks differ, so a block
            // written in the wrong place shows up in the file.
            blocks.push_back(Pattern(length, unsigned(blocks.size())));
            all.insert(all.end(), blocks.back().begin(), blocks.back().end());
        }
        const std::string path = home.Path("tmp_upload.wcs");
        RunUpload(path, PROTOCOL_YMODEM, [&](Box& box) {
            // The name, a NUL and the size, followed by further space-separated fields. The checks
            // rest only on the name and the size.
            SendHeader(box, HeaderData(std::string("dump.wcs\0", 9) + std::to_string(c.size) +
                                       " 14350531201 100644 0 1 1500"));
            SendBlocks(box, blocks);
            EndExchange(box);
            EXPECT_EQ(Hex(box.ReadUntilQuiet()), "");
        });
        std::vector<Message> expected{UploadFileName()};
        std::uint32_t written = 0;
        for (std::size_t length : c.lengths)
            expected.push_back(ReceiveProgress(written += std::uint32_t(length), c.size));
        expected.insert(expected.end(), {WaitNotice(), Result(RESULT_SUCCESS), ReceiveProgress(0, 0),
                                         UploadSaved(RESULT_SUCCESS)});
        EXPECT_EQ(recorder.Messages(), expected);
        EXPECT_STREQ(session.m_szRecvName, "dump.wcs");
        // Only the first c.size bytes of what was sent are kept. For 300, the last 84 of the 384
        // bytes are dropped.
        EXPECT_EQ(FileBytes(path), Bytes(all.begin(), all.begin() + c.size));
        recorder.Clear();
    }
}

TEST_F(YmodemUploadTest, RepeatedBlockIsFatal)
{
    const Bytes block = Pattern(1024);
    RunUpload(home.Path("tmp_upload.wcs"), PROTOCOL_YMODEM, [&](Box& box) {
        SendHeader(box, HeaderData(std::string("dump.wcs\0", 9) + "1500"));
        SendBlocks(box, {block});
        // Block 1 sent again after its ACK is answered with two CAN, unlike in the Xmodem
        // receiver, which acknowledges a repeat.
        box.Send(Frame(1, block));
        box.Expect(Bytes{CAN, CAN}, "two CAN");
        EXPECT_EQ(Hex(box.ReadUntilQuiet()), "");
    });
    EXPECT_EQ(recorder.Messages(),
              (std::vector<Message>{UploadFileName(), ReceiveProgress(1024, 1500), Result(RESULT_NO_DATA),
                                    ReceiveProgress(0, 0), UploadSaved(RESULT_STOPPED)}));
}

// A box that ends before the announced size has not delivered the file.
TEST_F(YmodemUploadTest, FileShorterThanAnnouncedFails)
{
    // The header announces 3000 bytes but only 1024 arrive before the end exchange. The exchange
    // is still followed through to its WaitNotice before RESULT_NO_DATA.
    RunUpload(home.Path("tmp_upload.wcs"), PROTOCOL_YMODEM, [&](Box& box) {
        SendHeader(box, HeaderData(std::string("dump.wcs\0", 9) + "3000"));
        SendBlocks(box, {Pattern(1024)});
        EndExchange(box);
    });
    EXPECT_EQ(recorder.Messages(),
              (std::vector<Message>{UploadFileName(), ReceiveProgress(1024, 3000), WaitNotice(),
                                    Result(RESULT_NO_DATA), ReceiveProgress(0, 0),
                                    UploadSaved(RESULT_STOPPED)}));
}

TEST_F(YmodemUploadTest, AnnouncedNameBecomesAPlainFileName)
{
    // Directory parts up to the last slash or backslash are dropped, as are leading dots and
    // control bytes, so "\x01" and "\x1b" go while "[2J" stays. Names that leave nothing, such as
    // ".." or an empty name, become upload.bin.
    struct {
        std::string announced;
        const char* stored;
    } const cases[] = {
        {"../../etc/passwd", "passwd"}, {"/abs", "abs"},           {"..", "upload.bin"},
        {".hidden", "hidden"},          {"a\x01\x1b[2Jb.wcs", "a[2Jb.wcs"}, {"", "upload.bin"},
        {"C:\\box\\dump.wcs", "dump.wcs"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.announced);
        RunUpload(home.Path("tmp_upload.wcs"), PROTOCOL_YMODEM, [&](Box& box) {
            // The announced name, then a NUL and size "0", so no data blocks follow.
            SendHeader(box, HeaderData(c.announced + std::string("\0" "0", 2)));
            EndExchange(box);
        });
        EXPECT_STREQ(session.m_szRecvName, c.stored);
        EXPECT_EQ(recorder.Messages().back(), UploadSaved(RESULT_SUCCESS));
        recorder.Clear();
    }
}

// A header whose fields do not fit is refused like a damaged one; the next one is taken.
TEST_F(YmodemUploadTest, OverlongHeaderIsRefusedAndTheCycleGoesOn)
{
    // The refused headers are names of 200 and 300 characters, sizes of 16 and 40 digits, a
    // 128-byte name with no NUL, and a size holding a non-digit.
    const Bytes refused[] = {
        HeaderData(std::string(200, 'n') + std::string("\0" "10", 3), 1024),
        HeaderData(std::string(300, 'n') + std::string("\0" "10", 3), 1024),
        HeaderData(std::string("x.bin\0", 6) + std::string(16, '1')),
        HeaderData(std::string("x.bin\0", 6) + std::string(40, '9'), 1024),
        HeaderData(std::string(128, 'n')),
        HeaderData(std::string("x.bin\0" "12a", 9)),
    };
    for (const Bytes& bad : refused) {
        SCOPED_TRACE(std::string(bad.begin(), bad.begin() + 8));
        RunUpload(home.Path("tmp_upload.wcs"), PROTOCOL_YMODEM, [&](Box& box) {
            box.Expect(Bytes{CRC_REQUEST}, "header request");
            box.Send(Frame(0, bad));
            box.Expect(Bytes{NAK}, "refusal");
            SendHeader(box, HeaderData(std::string("good.bin\0" "0", 10)));
            EndExchange(box);
        });
        EXPECT_STREQ(session.m_szRecvName, "good.bin");
        EXPECT_EQ(recorder.Messages().back(), UploadSaved(RESULT_SUCCESS));
        recorder.Clear();
    }
}

TEST_F(YmodemUploadTest, DamagedBlockIsRefusedAndTakenAgain)
{
    const Bytes block = Pattern(128);
    const std::string path = home.Path("tmp_upload.wcs");
    RunUpload(path, PROTOCOL_YMODEM, [&](Box& box) {
        SendHeader(box, HeaderData(std::string("d.bin\0" "100", 9)));
        Bytes damaged = Frame(1, block);
        // One bit flipped in the data is refused with NAK. The intact copy that follows is taken,
        // and the file keeps 100 of its 128 bytes.
        damaged[50] ^= 0x10;
        box.Send(damaged);
        box.Expect(Bytes{NAK}, "refusal");
        SendBlocks(box, {block});
        EndExchange(box);
    });
    EXPECT_EQ(recorder.Messages().back(), UploadSaved(RESULT_SUCCESS));
    EXPECT_EQ(FileBytes(path), Bytes(block.begin(), block.begin() + 100));
}

TEST_F(YmodemUploadTest, SixtyRefusalsThenTheNextCopyIsCancelled)
{
    const Bytes block = Pattern(128);
    Bytes damaged = Frame(1, block);
    damaged.back() ^= 0x01;
    RunUpload(home.Path("tmp_upload.wcs"), PROTOCOL_YMODEM, [&](Box& box) {
        SendHeader(box, HeaderData(std::string("d.bin\0" "128", 9)));
        // Sixty refusals in a row are allowed. The 61st copy draws two CAN even though it is
        // intact, and no progress is ever reported.
        for (int copy = 1; copy <= 60; ++copy) {
            box.Send(damaged);
            box.Expect(Bytes{NAK}, "refusal of copy " + std::to_string(copy));
        }
        box.Send(Frame(1, block));
        box.Expect(Bytes{CAN, CAN}, "two CAN for copy 61");
        EXPECT_EQ(Hex(box.ReadUntilQuiet()), "");
    });
    EXPECT_EQ(recorder.Messages(),
              (std::vector<Message>{UploadFileName(), Result(RESULT_NO_DATA), ReceiveProgress(0, 0),
                                    UploadSaved(RESULT_STOPPED)}));
}

TEST_F(YmodemUploadTest, Block256IsExpectedAsZero)
{
    std::vector<Bytes> blocks;
    Bytes all;
    // In 257 blocks, the 256th carries number 0 (256 mod 256) and the 257th carries number 1.
    for (unsigned i = 0; i < 257; ++i) {
        blocks.push_back(Pattern(128, i));
        all.insert(all.end(), blocks.back().begin(), blocks.back().end());
    }
    const std::string path = home.Path("tmp_upload.wcs");
    RunUpload(path, PROTOCOL_YMODEM, [&](Box& box) {
        SendHeader(box, HeaderData(std::string("big.bin\0", 8) + std::to_string(all.size())));
        SendBlocks(box, blocks);
        EndExchange(box);
    });
    EXPECT_EQ(recorder.Messages().back(), UploadSaved(RESULT_SUCCESS));
    EXPECT_EQ(FileBytes(path), all);
}

TEST_F(YmodemUploadTest, WriteErrorFails)
{
    FullDisk full;
    RunUpload(home.Path("tmp_upload.wcs"), PROTOCOL_YMODEM, [&](Box& box) {
        SendHeader(box, HeaderData(std::string("d.bin\0" "128", 9)));
        box.Send(Frame(1, Pattern(128)));
        // The block is acknowledged before the write fails. The failed write then draws two CAN.
        box.Expect(Bytes{ACK, CAN, CAN}, "ACK, then two CAN");
    });
    EXPECT_EQ(recorder.Messages(),
              (std::vector<Message>{UploadFileName(), Result(RESULT_NO_DATA), ReceiveProgress(0, 0),
                                    UploadSaved(RESULT_STOPPED)}));
}

TEST_F(YmodemUploadTest, CancelWhileWaitingForTheHeader)
{
    RunUpload(home.Path("tmp_upload.wcs"), PROTOCOL_YMODEM, [](Box& box) {
        box.Expect(Bytes{CRC_REQUEST}, "header request");
        box.RequestCancel();
        box.Expect(Bytes{CAN, CAN}, "two CAN");
        EXPECT_EQ(Hex(box.ReadUntilQuiet()), "");
    });
    EXPECT_EQ(recorder.Messages(), (std::vector<Message>{Result(RESULT_STOPPED), ReceiveProgress(0, 0),
                                                         UploadSaved(RESULT_STOPPED)}));
}

// A stop while the worker waits for the next block: two CAN, and nothing after them (the CAN
// the worker sends as it gives up the block does not go out).
TEST_F(YmodemUploadTest, CancelWhileWaitingForTheNextBlock)
{
    RunUpload(home.Path("tmp_upload.wcs"), PROTOCOL_YMODEM, [&](Box& box) {
        SendHeader(box, HeaderData(std::string("d.bin\0" "3000", 10)));
        SendBlocks(box, {Pattern(1024)});
        // Two messages, UploadFileName and the progress of block 1, mean block 1 has been handled.
        // The stop therefore lands while the worker waits for block 2.
        ASSERT_TRUE(recorder.WaitForCount(2));
        box.RequestCancel();
        box.Expect(Bytes{CAN, CAN}, "two CAN");
        EXPECT_EQ(Hex(box.ReadUntilQuiet()), "");
    });
    EXPECT_EQ(recorder.Messages(),
              (std::vector<Message>{UploadFileName(), ReceiveProgress(1024, 3000), Result(RESULT_STOPPED),
                                    ReceiveProgress(0, 0), UploadSaved(RESULT_STOPPED)}));
}

// A stop that lands while the progress message is handled used to end the worker without a
// word to the box, which then went on sending into the next transfer.
// The line goes away just as the worker is stopped: the two CAN cannot be written, and the
// worker ends all the same, without waiting on the dead line.
TEST_F(YmodemUploadTest, PortGoneBeforeTheStopsCancel)
{
    // The stop is injected while the progress message is handled, and the pty is hung up at the
    // same moment.
    StopDuring(UM_RECEIVE_PROGRESS, [&] { pty.HangUp(); });
    RunUpload(home.Path("tmp_upload.wcs"), PROTOCOL_YMODEM, [&](Box& box) {
        SendHeader(box, HeaderData(std::string("d.bin\0" "3000", 10)));
        // Its ACK is not waited for: the line may be gone before it is read.
        box.Send(Frame(1, Pattern(1024)));
    });
    EXPECT_EQ(recorder.Messages(),
              (std::vector<Message>{UploadFileName(), ReceiveProgress(1024, 3000), Result(RESULT_STOPPED),
                                    ReceiveProgress(0, 0), UploadSaved(RESULT_STOPPED)}));
    // The port is marked closed, which shows the CAN write found the device gone.
    EXPECT_EQ(session.m_pPort->m_bOpen.load(), 0) << "the write found the device gone";
}

TEST_F(YmodemUploadTest, CancelWhileTheProgressMessageIsHandled)
{
    // No WaitForCount is needed here: the stop is injected while the progress message itself is
    // handled.
    StopDuring(UM_RECEIVE_PROGRESS);
    RunUpload(home.Path("tmp_upload.wcs"), PROTOCOL_YMODEM, [&](Box& box) {
        SendHeader(box, HeaderData(std::string("d.bin\0" "3000", 10)));
        SendBlocks(box, {Pattern(1024)});
        box.Expect(Bytes{CAN, CAN}, "two CAN");
        EXPECT_EQ(Hex(box.ReadUntilQuiet()), "");
    });
    EXPECT_EQ(recorder.Messages(),
              (std::vector<Message>{UploadFileName(), ReceiveProgress(1024, 3000), Result(RESULT_STOPPED),
                                    ReceiveProgress(0, 0), UploadSaved(RESULT_STOPPED)}));
}

}  // namespace
