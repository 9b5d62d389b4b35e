/*
 * Checks the Ymodem sending side against a scripted box. Each test writes a file into the
 * fixture's home, runs RunDownload with a script that plays the receiving box on the line, then
 * compares what the box read with what the recorder caught. The YmodemDownloadBox helpers
 * AckHeader, AckBlocks and EndExchange play the usual header, data and closing steps. Tests that
 * probe a single step write its bytes out by hand. Tests that loop over cases clear the recorder
 * after each one, because the fixture lives for the whole test.
 */
#include "tests/protocol/TransferFixture.h"
#include "tests/protocol/BoxScripts.h"

#include "platform/Clock.h"
#include "protocol/Blocks.h"
#include "protocol/Messages.h"
#include "protocol/Status.h"

namespace {

using YmodemDownloadTest = TransferTest;
using namespace YmodemDownloadBox;

// Builds the SendProgress messages expected for a file of the given size: one for each span
// BlocksOf gives, each carrying the running total of span lengths and the size. An empty span list
// yields no messages at all.
std::vector<Message> ProgressOf(std::size_t size)
{
    std::vector<Message> messages;
    std::uint32_t sent = 0;
    for (const BlockSpan& span : BlocksOf(size))
        messages.push_back(SendProgress(sent += std::uint32_t(span.length), std::uint32_t(size)));
    return messages;
}

TEST_F(YmodemDownloadTest, HeaderBlocksAndEndExchange)
{
    // The cases are a file longer than one block, one of exactly 1024 bytes, and an empty file.
    for (const std::size_t size : {std::size_t{3000}, std::size_t{1024}, std::size_t{0}}) {
        SCOPED_TRACE(size);
        const Bytes content = Pattern(size);
        const std::string path = MakeFile("sample.bin", content);
        RunDownload(path, PROTOCOL_YMODEM, [&](Box& box) {
            AckHeader(box, HeaderData("sample.bin", std::to_string(size)));
            AckBlocks(box, content);
            EndExchange(box);
            EXPECT_EQ(Hex(box.ReadUntilQuiet()), "");
        });
        std::vector<Message> expected = ProgressOf(size);
        // After the block progress, a successful run reports a WaitNotice, then the success
        // result, then SendProgress(0, 0), which resets the progress display.
        expected.insert(expected.end(), {WaitNotice(), Result(RESULT_SUCCESS), SendProgress(0, 0)});
        EXPECT_EQ(recorder.Messages(), expected);
        recorder.Clear();
    }
}

TEST_F(YmodemDownloadTest, HeaderOf3000ByteSampleBin)
{
    const std::string path = MakeFile("sample.bin", Pattern(3000));
    RunDownload(path, PROTOCOL_YMODEM, [](Box& box) {
        box.Send(CRC_REQUEST);
        // A header block is 3 + 128 + 2 = 133 bytes: the start byte, the number and its
        // complement, 128 data bytes and two check bytes.
        Bytes header = box.Read(3 + 128 + 2);
        ASSERT_EQ(header.size(), 133u);
        EXPECT_EQ(Hex(Bytes(header.begin(), header.begin() + 3)), Hex(Bytes{SOH, 0x00, 0xFF}));
        // Name, NUL, size in decimal and NUL: 10 + 1 + 4 + 1 = 16 bytes, starting at offset 3.
        EXPECT_EQ(std::string(header.begin() + 3, header.begin() + 3 + 16),
                  std::string("sample.bin\0" "3000\0", 16));
        // The rest of the data field, offsets 19 to 130, holds 128 - 16 = 112 zero bytes.
        EXPECT_EQ(Hex(Bytes(header.begin() + 19, header.begin() + 131)), Hex(Bytes(112, 0)));
        // Cancels here, so the test ends without the data blocks having to be answered.
        box.RequestCancel();
    });
}

TEST_F(YmodemDownloadTest, LongNameIsCutToFitTheHeader)
{
    const std::string name(200, 'n');
    const std::string path = MakeFile(name, Pattern(10));
    RunDownload(path, PROTOCOL_YMODEM, [&](Box& box) {
        // The 200-character name is cut to 128 - 2 - 2 = 124 characters, so that name, NUL, "10"
        // and NUL exactly fill the 128-byte field.
        AckHeader(box, HeaderData(std::string(128 - 2 - 2, 'n'), "10"));
        box.RequestCancel();
    });
}

TEST_F(YmodemDownloadTest, StrayAnswerEmptiesTheQueuesAndAsksAgain)
{
    const Bytes content = Pattern(100);
    const std::string path = MakeFile("sample.bin", content);
    RunDownload(path, PROTOCOL_YMODEM, [&](Box& box) {
        AckHeader(box, HeaderData("sample.bin", "100"));
        box.Expect(Frame(1, Slice(content, 0, 128)), "block 1");
        // A byte that is neither ACK nor NAK answers block 1. The worker answers it with NAK and
        // sends block 1 again. Progress is still reported only once, as 128 of 100.
        box.Send('x');
        box.Expect(Bytes{NAK}, "NAK after the stray byte");
        AckBlocks(box, content);
        EndExchange(box);
    });
    EXPECT_EQ(recorder.Messages(), (std::vector<Message>{SendProgress(128, 100), WaitNotice(),
                                                         Result(RESULT_SUCCESS), SendProgress(0, 0)}));
}

TEST_F(YmodemDownloadTest, BlockRefusedEveryTimeGoesOut59TimesThenTwoCan)
{
    const Bytes content = Pattern(100);
    const std::string path = MakeFile("sample.bin", content);
    RunDownload(path, PROTOCOL_YMODEM, [&](Box& box) {
        AckHeader(box, HeaderData("sample.bin", "100"));
        // Each of the 59 copies is refused. After the last refusal the worker sends two CAN and
        // reports RESULT_MODEL_CHECK.
        for (int copy = 1; copy <= 59; ++copy) {
            box.Expect(Frame(1, Slice(content, 0, 128)), "copy " + std::to_string(copy));
            box.Send(NAK);
        }
        box.Expect(Bytes{CAN, CAN}, "two CAN");
        EXPECT_EQ(Hex(box.ReadUntilQuiet()), "");
    });
    EXPECT_EQ(recorder.Messages(), (std::vector<Message>{Result(RESULT_MODEL_CHECK), SendProgress(0, 0)}));
}

// Bytes other than C count toward 1000 strays; NAK does not count.
TEST_F(YmodemDownloadTest, HeaderWaitGivesUpAfter1000Strays)
{
    struct {
        Bytes before;
        bool header;
    } const cases[] = {{Bytes(999, 'x'), true}, {Bytes(1500, NAK), true}, {Bytes(1000, 'x'), false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.before.size());
        // An empty file, so the header announces size "0" and the end exchange follows the header
        // directly.
        const std::string path = MakeFile("e.bin", {});
        RunDownload(path, PROTOCOL_YMODEM, [&](Box& box) {
            box.Send(c.before);
            if (c.header) {
                AckHeader(box, HeaderData("e.bin", "0"));
                EndExchange(box);
            }
            EXPECT_EQ(Hex(box.ReadUntilQuiet()), "");
        });
        const std::vector<Message> expected =
            c.header ? std::vector<Message>{WaitNotice(), Result(RESULT_SUCCESS), SendProgress(0, 0)}
                     : std::vector<Message>{Result(RESULT_NO_HANDSHAKE), SendProgress(0, 0)};
        EXPECT_EQ(recorder.Messages(), expected);
        recorder.Clear();
    }
}

// A header the box did not acknowledge (damaged on the line, its answer lost) goes out again:
// at once after a refusal or a new request, else after the box's next request.
TEST_F(YmodemDownloadTest, HeaderGoesOutAgainUntilTheBoxAcknowledgesIt)
{
    platform::SetClockSpeed(100);   // the 500-poll wait for the answer to the header
    struct Case {
        const char* name;
        Bytes answer;          // to the first copy of the header
        bool askAgain;         // the box then asks with C
    };
    // After a NAK or a new C, the header must come again at once. After silence or a stray byte,
    // nothing goes out until the box asks again; ReadUntilQuiet(100) checks that gap.
    const Case cases[] = {
        {"refused", Bytes{NAK}, false},
        {"asked again", Bytes{CRC_REQUEST}, false},
        {"no answer", Bytes{}, true},
        {"stray answer", Bytes{'?'}, true},
    };
    const Bytes content = Pattern(300);
    const Bytes header = Frame(0, HeaderData("sample.bin", "300"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = MakeFile("sample.bin", content);
        RunDownload(path, PROTOCOL_YMODEM, [&](Box& box) {
            box.Send(CRC_REQUEST);
            box.Expect(header, "header block");
            box.Send(c.answer);
            if (c.askAgain) {
                EXPECT_EQ(Hex(box.ReadUntilQuiet(100)), "");
                box.Send(CRC_REQUEST);
            }
            box.Expect(header, "the header again");
            // ACK of the header, then the C that asks for the data blocks.
            box.Send(Bytes{ACK, CRC_REQUEST});
            AckBlocks(box, content);
            EndExchange(box);
        });
        std::vector<Message> expected = ProgressOf(content.size());
        expected.insert(expected.end(), {WaitNotice(), Result(RESULT_SUCCESS), SendProgress(0, 0)});
        EXPECT_EQ(recorder.Messages(), expected);
        recorder.Clear();
    }
}

// A box that refuses every copy: 59 headers, then the start counts as failed.
TEST_F(YmodemDownloadTest, HeaderRefusedEveryTimeGoesOut59Times)
{
    platform::SetClockSpeed(100);
    const Bytes header = Frame(0, HeaderData("sample.bin", "10"));
    const std::string path = MakeFile("sample.bin", Pattern(10));
    RunDownload(path, PROTOCOL_YMODEM, [&](Box& box) {
        box.Send(CRC_REQUEST);
        // Unlike a refused data block, the 59th refused header is followed by no CAN. The line
        // stays quiet and the start is reported as RESULT_NO_HANDSHAKE.
        for (int copy = 1; copy <= 59; ++copy) {
            box.Expect(header, "header " + std::to_string(copy));
            box.Send(NAK);
        }
        EXPECT_EQ(Hex(box.ReadUntilQuiet()), "");
    });
    EXPECT_EQ(recorder.Messages(), (std::vector<Message>{Result(RESULT_NO_HANDSHAKE), SendProgress(0, 0)}));
}

TEST_F(YmodemDownloadTest, EndExchangeRepeatsUntilTheClosingBlockIsAcknowledged)
{
    const std::string path = MakeFile("e.bin", {});
    RunDownload(path, PROTOCOL_YMODEM, [&](Box& box) {
        AckHeader(box, HeaderData("e.bin", "0"));
        // An EOT answered with NAK brings a second EOT. An ACK followed by a stray byte is
        // answered with NAK, and the full closing exchange must then still succeed.
        box.Expect(Bytes{EOT}, "first EOT");
        box.Send(NAK);
        box.Expect(Bytes{EOT}, "second EOT");
        box.Send(Bytes{ACK, 'x'});
        box.Expect(Bytes{NAK}, "NAK after a wrong answer");
        EndExchange(box);
    });
    EXPECT_EQ(recorder.Messages(),
              (std::vector<Message>{WaitNotice(), Result(RESULT_SUCCESS), SendProgress(0, 0)}));
}

TEST_F(YmodemDownloadTest, CancelWhileWaitingForC)
{
    const std::string path = MakeFile("sample.bin", Pattern(100));
    RunDownload(path, PROTOCOL_YMODEM, [](Box& box) {
        // The stop comes before the box has asked for anything, and two CAN go out.
        box.RequestCancel();
        box.Expect(Bytes{CAN, CAN}, "two CAN");
        EXPECT_EQ(Hex(box.ReadUntilQuiet()), "");
    });
    EXPECT_EQ(recorder.Messages(), (std::vector<Message>{Result(RESULT_STOPPED), SendProgress(0, 0)}));
}

TEST_F(YmodemDownloadTest, CancelWhileTheBoxHoldsBlockOne)
{
    const Bytes content = Pattern(100);
    const std::string path = MakeFile("sample.bin", content);
    RunDownload(path, PROTOCOL_YMODEM, [&](Box& box) {
        AckHeader(box, HeaderData("sample.bin", "100"));
        box.Expect(Frame(1, Slice(content, 0, 128)), "block 1");
        // The stop lands while block 1 waits for its answer. This run reports RESULT_MODEL_CHECK,
        // not RESULT_STOPPED.
        box.RequestCancel();
        box.Expect(Bytes{CAN, CAN}, "two CAN, and nothing of the stopped transfer after them");
        EXPECT_EQ(Hex(box.ReadUntilQuiet()), "");
    });
    EXPECT_EQ(recorder.Messages(), (std::vector<Message>{Result(RESULT_MODEL_CHECK), SendProgress(0, 0)}));
}

// Cancel during the end exchange reports no result at all; the box hears of it.
TEST_F(YmodemDownloadTest, CancelDuringTheEndExchange)
{
    const Bytes content = Pattern(1024);
    const std::string path = MakeFile("sample.bin", content);
    RunDownload(path, PROTOCOL_YMODEM, [&](Box& box) {
        AckHeader(box, HeaderData("sample.bin", "1024"));
        AckBlocks(box, content);
        // 1024 bytes fill one block, so the first EOT follows directly after it.
        box.Expect(Bytes{EOT}, "first EOT");
        box.RequestCancel();
        box.Expect(Bytes{CAN, CAN}, "two CAN instead of the second EOT");
        EXPECT_EQ(Hex(box.ReadUntilQuiet()), "");
    });
    EXPECT_EQ(recorder.Messages(),
              (std::vector<Message>{SendProgress(1024, 1024), WaitNotice(), SendProgress(0, 0)}));
}

}  // namespace
