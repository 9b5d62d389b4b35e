/*
 * Drives X-Modem downloads, where the PC sends a file, against a scripted box on the pty. Each
 * test checks both the bytes on the line and the messages the worker sends. The box opens each run
 * with C or NAK, then acknowledges, refuses or cancels blocks. The recorded messages are compared
 * with the expected progress, the result and the closing SendProgress(0, 0). Tests that loop over
 * cases reuse one fixture, rewriting the file and clearing the recorder between runs.
 */
#include "tests/protocol/TransferFixture.h"

#include "platform/Clock.h"
#include "protocol/Blocks.h"
#include "protocol/Messages.h"
#include "protocol/Status.h"

#include <unistd.h>

namespace {

using XmodemDownloadTest = TransferTest;

struct SendCase {
    std::size_t size;
    unsigned char request;   // C asks for CRC-16, NAK for the 8-bit checksum
};

// Names a case in gtest output by size and check kind, for example "1025 checksum".
void PrintTo(const SendCase& c, std::ostream* out)
{
    *out << c.size << (c.request == NAK ? " checksum" : " crc");
}

class XmodemSendTest : public TransferTest, public testing::WithParamInterface<SendCase> {};

// Every block is cut, numbered (block 256 as 0x00/0xFF), padded and checked as the box
// expects, and each acknowledged block reports its progress.
TEST_P(XmodemSendTest, SendsEveryBlockAndReportsProgress)
{
    const SendCase c = GetParam();
    const Bytes content = Pattern(c.size);
    const std::string path = MakeFile("image.bin", content);
    // A NAK start request selects the 8-bit checksum; any other request byte is treated as CRC
    // here.
    const Check check = c.request == NAK ? Check::Checksum : Check::Crc;
    platform::SetClockSpeed(10);   // the 10 ms pause after each block
    RunDownload(path, PROTOCOL_XMODEM, [&](Box& box) {
        box.Send(c.request);
        std::uint32_t number = 1;
        for (const BlockSpan& span : BlocksOf(c.size)) {
            box.Expect(Frame(number, Slice(content, span.offset, span.length), check),
                       "block " + std::to_string(number));
            box.Send(ACK);
            ++number;
        }
        EXPECT_EQ(Hex(box.ReadUntilQuiet()), "") << "nothing follows the last block";
    });

    std::vector<Message> expected;
    std::uint32_t done = 0;
    for (const BlockSpan& span : BlocksOf(c.size)) {
        // Progress counts whole blocks, padding included, so it can pass the file size: 1025 bytes
        // report 1024, then 1152.
        done += static_cast<std::uint32_t>(span.length);
        expected.push_back(SendProgress(done, static_cast<std::uint32_t>(c.size)));
    }
    expected.push_back(Result(RESULT_SUCCESS));
    // After the result, progress is reset to 0 of 0. A 0-byte file expects only these two
    // messages.
    expected.push_back(SendProgress(0, 0));
    EXPECT_EQ(recorder.Messages(), expected);
}

// 262145 bytes give 256 full blocks, the last numbered 0x00/0xFF, then one 128-byte block numbered
// 0x01.
INSTANTIATE_TEST_SUITE_P(Sizes, XmodemSendTest,
                         testing::Values(SendCase{0, CRC_REQUEST}, SendCase{1025, CRC_REQUEST},
                                         SendCase{3000, CRC_REQUEST}, SendCase{1025, NAK},
                                         SendCase{262144 + 1, CRC_REQUEST}));

TEST_F(XmodemDownloadTest, ProgressOf1025BytesIs1024Then1152)
{
    const std::string path = MakeFile("image.bin", Pattern(1025));
    RunDownload(path, PROTOCOL_XMODEM, [](Box& box) {
        box.Send(CRC_REQUEST);
        // Each frame is 3 leading bytes, the data and 2 CRC bytes. The bytes are only consumed
        // here, not checked.
        box.Read(3 + 1024 + 2);
        box.Send(ACK);
        box.Read(3 + 128 + 2);
        box.Send(ACK);
    });
    EXPECT_EQ(recorder.Messages(), (std::vector<Message>{SendProgress(1024, 1025),
                                                         SendProgress(1152, 1025),
                                                         Result(RESULT_SUCCESS),
                                                         SendProgress(0, 0)}));
}

struct AnswerCase {
    unsigned failingBlock;
    unsigned char answer;
    std::uint16_t result;
};

// A cancel, an ESC or a stray answer ends the transfer at once, without a byte more.
TEST_F(XmodemDownloadTest, BoxAnswerEndsTheTransfer)
{
    // CAN or ESC on block 1 gives RESULT_MODEL_CHECK. The same CAN on block 2, or a stray 'x' on
    // block 3, gives RESULT_NO_DATA.
    const AnswerCase cases[] = {{1, CAN, RESULT_MODEL_CHECK}, {2, CAN, RESULT_NO_DATA},
                                {1, ESC, RESULT_MODEL_CHECK}, {3, 'x', RESULT_NO_DATA}};
    const Bytes content = Pattern(3000);
    for (const AnswerCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "block " << c.failingBlock << " answer " << int(c.answer));
        const std::string path = MakeFile("image.bin", content);
        RunDownload(path, PROTOCOL_XMODEM, [&](Box& box) {
            box.Send(CRC_REQUEST);
            const auto blocks = BlocksOf(content.size());
            for (unsigned i = 1; i < c.failingBlock; ++i) {
                box.Read(3 + blocks[i - 1].length + 2);
                box.Send(ACK);
            }
            box.Read(3 + blocks[c.failingBlock - 1].length + 2);
            box.Send(c.answer);
            EXPECT_EQ(Hex(box.ReadUntilQuiet()), "");
        });
        const auto messages = recorder.Messages();
        // Expects one progress message per block acknowledged before the failing one, then the
        // result and the reset. Failing on block 3 gives four messages.
        ASSERT_EQ(messages.size(), c.failingBlock + 1);
        EXPECT_EQ(messages[c.failingBlock - 1], Result(c.result));
        EXPECT_EQ(messages.back(), SendProgress(0, 0));
        // Cleared so the next case counts its messages from zero.
        recorder.Clear();
    }
}

TEST_F(XmodemDownloadTest, BlockRefusedEveryTimeGoesOutSixtyTimes)
{
    const Bytes content = Pattern(200);
    const std::string path = MakeFile("image.bin", content);
    RunDownload(path, PROTOCOL_XMODEM, [&](Box& box) {
        box.Send(CRC_REQUEST);
        // A 200-byte file starts with a 128-byte block. The box refuses it every time, and after
        // the sixtieth copy nothing more may come.
        for (int copy = 1; copy <= 60; ++copy) {
            box.Expect(Frame(1, Slice(content, 0, 128)), "copy " + std::to_string(copy));
            box.Send(NAK);
        }
        EXPECT_EQ(Hex(box.ReadUntilQuiet()), "");
    });
    EXPECT_EQ(recorder.Messages(),
              (std::vector<Message>{Result(RESULT_MODEL_CHECK), SendProgress(0, 0)}));
}

// Fifty bytes that are neither C nor NAK, or fifty silent waits, mean no handshake.
TEST_F(XmodemDownloadTest, StartRequestAllowsFiftyTries)
{
    struct {
        std::size_t strays;
        std::uint16_t result;
    } const cases[] = {{49, RESULT_SUCCESS}, {50, RESULT_NO_HANDSHAKE}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.strays);
        const std::string path = MakeFile("empty.bin", {});
        RunDownload(path, PROTOCOL_XMODEM, [&](Box& box) {
            // The strays and the C go out in one write.
            box.Send(Cat({Bytes(c.strays, 'x'), Bytes{CRC_REQUEST}}));
            EXPECT_EQ(Hex(box.ReadUntilQuiet()), "");
        });
        EXPECT_EQ(recorder.Messages(), (std::vector<Message>{Result(c.result), SendProgress(0, 0)}));
        recorder.Clear();
    }

    platform::SetClockSpeed(20000);   // 50 waits of 20000 polls
    const std::string path = MakeFile("image.bin", Pattern(100));
    // The box stays silent, so every wait for the start request runs out.
    RunDownload(path, PROTOCOL_XMODEM, [](Box& box) { EXPECT_EQ(Hex(box.ReadUntilQuiet()), ""); });
    EXPECT_EQ(recorder.Messages(),
              (std::vector<Message>{Result(RESULT_NO_HANDSHAKE), SendProgress(0, 0)}));
}

// Every stop ends the box's side with two CAN, even before the box has asked for anything:
// a box switched on a moment later would otherwise start a transfer nobody serves.
TEST_F(XmodemDownloadTest, CancelWhileWaitingForTheStartRequest)
{
    const std::string path = MakeFile("image.bin", Pattern(3000));
    RunDownload(path, PROTOCOL_XMODEM, [](Box& box) {
        // The 100 ms of quiet lets the worker reach its wait for the start request before the
        // cancel.
        EXPECT_EQ(Hex(box.ReadUntilQuiet(100)), "");
        // Sets the shared cancel flag; Run's loop on the test thread then calls StopDownload.
        box.RequestCancel();
        box.Expect(Bytes{CAN, CAN}, "two CAN");
        EXPECT_EQ(Hex(box.ReadUntilQuiet()), "");
    });
    EXPECT_EQ(recorder.Messages(), (std::vector<Message>{Result(RESULT_STOPPED), SendProgress(0, 0)}));
}

// A cancel during a block fails that block: the result names the block, not the cancel.
TEST_F(XmodemDownloadTest, CancelWhileTheBoxHoldsBlockTwo)
{
    const Bytes content = Pattern(3000);
    const std::string path = MakeFile("image.bin", content);
    RunDownload(path, PROTOCOL_XMODEM, [&](Box& box) {
        box.Send(CRC_REQUEST);
        box.Read(3 + 1024 + 2);
        box.Send(ACK);
        // The box reads all of block 2 but neither acknowledges nor refuses it before cancelling.
        box.Expect(Frame(2, Slice(content, 1024, 1024)), "block 2");
        box.RequestCancel();
        box.Expect(Bytes{CAN, CAN}, "two CAN");
        EXPECT_EQ(Hex(box.ReadUntilQuiet()), "");
    });
    // Only block 1's progress is reported. The result is RESULT_NO_DATA, not RESULT_STOPPED as
    // when no block was out.
    EXPECT_EQ(recorder.Messages(), (std::vector<Message>{SendProgress(1024, 3000),
                                                         Result(RESULT_NO_DATA),
                                                         SendProgress(0, 0)}));
}

// A file that shrinks under the transfer is never padded out and reported as sent.
TEST_F(XmodemDownloadTest, FileThatCannotBeReadWholeEndsWithCancel)
{
    const Bytes content = Pattern(3000);
    const std::string path = MakeFile("image.bin", content);
    RunDownload(path, PROTOCOL_XMODEM, [&](Box& box) {
        box.Send(CRC_REQUEST);
        box.Read(3 + 1024 + 2);
        // Truncated between block 1 and its ACK: 1500 bytes leave only 476 of the 1024 that block
        // 2 needs.
        ASSERT_EQ(truncate(path.c_str(), 1500), 0);
        box.Send(ACK);
        box.Expect(Bytes{CAN, CAN}, "cancel instead of block 2");
        EXPECT_EQ(Hex(box.ReadUntilQuiet()), "");
    });
    // Only block 1's progress precedes the failure result, so the short block is never counted as
    // sent.
    EXPECT_EQ(recorder.Messages(), (std::vector<Message>{SendProgress(1024, 3000),
                                                         Result(RESULT_NO_DATA),
                                                         SendProgress(0, 0)}));
}

}  // namespace
