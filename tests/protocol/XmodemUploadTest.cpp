#include "tests/protocol/TransferFixture.h"
#include "tests/protocol/BoxScripts.h"

#include "platform/Clock.h"
#include "protocol/Blocks.h"
#include "protocol/Messages.h"
#include "protocol/Status.h"

#include <algorithm>

namespace {

using XmodemUploadTest = TransferTest;
using namespace XmodemUploadBox;

struct ReceiveCase {
    std::uint32_t total;
    std::vector<std::size_t> lengths;
};

TEST_F(XmodemUploadTest, WritesWholeBlocksUntilEotOnceTheAnnouncedTotalArrived)
{
    const ReceiveCase cases[] = {{300, {128, 128, 128}}, {1100, {1024, 128}}, {1, {128}}};
    for (const ReceiveCase& c : cases) {
        SCOPED_TRACE(c.total);
        const auto blocks = BlocksAnnouncing(c.total, c.lengths);
        const std::string path = home.Path("upload.bin");
        RunUpload(path, PROTOCOL_XMODEM, [&](Box& box) {
            box.Expect(Bytes{CRC_REQUEST}, "start request");
            SendAcked(box, blocks, 1, blocks.size());
            box.Send(EOT);
            box.Expect(Bytes{ACK}, "ACK of EOT");
            EXPECT_EQ(Hex(box.ReadUntilQuiet()), "");
        });
        std::vector<Message> expected;
        std::uint32_t written = 0;
        for (std::size_t length : c.lengths)
            expected.push_back(ReceiveProgress(written += std::uint32_t(length), c.total));
        expected.push_back(Result(RESULT_SUCCESS));
        expected.push_back(ReceiveProgress(0, 0));
        EXPECT_EQ(recorder.Messages(), expected);
        EXPECT_EQ(FileBytes(path), Joined(blocks, blocks.size()));
        recorder.Clear();
    }
}

TEST_F(XmodemUploadTest, EotAnsweringTheStartRequestGivesAnEmptyFile)
{
    const std::string path = MakeFile("upload.bin", Pattern(50));
    RunUpload(path, PROTOCOL_XMODEM, [](Box& box) {
        box.Expect(Bytes{CRC_REQUEST}, "start request");
        box.Send(EOT);
        box.Expect(Bytes{ACK}, "ACK of EOT");
    });
    EXPECT_EQ(recorder.Messages(), (std::vector<Message>{Result(RESULT_SUCCESS), ReceiveProgress(0, 0)}));
    EXPECT_EQ(FileBytes(path), Bytes{});
}

// An EOT before the announced total is acknowledged but ends nothing at once; when no further
// block comes within one block's wait (10000 polls), the box has ended short: the worker says
// so (what came of what was announced) and fails with "No Send Data", instead of waiting out
// 60 such waits. A damaged copy of a block refused just before leaves no bytes behind.
TEST_F(XmodemUploadTest, EotBeforeTheAnnouncedTotalEndsAfterOneBlockWait)
{
    const auto blocks = BlocksAnnouncing(1000, {128, 128, 128});
    const std::string path = home.Path("upload.bin");
    platform::SetClockSpeed(100);
    RunUpload(path, PROTOCOL_XMODEM, [&](Box& box) {
        box.Expect(Bytes{CRC_REQUEST}, "start request");
        SendAcked(box, blocks, 1, 3);
        Bytes damaged = Frame(4, Pattern(128, 9));
        damaged.back() ^= 0xFF;
        box.Send(damaged);
        box.Expect(Bytes{NAK}, "damaged block 4 refused");
        box.Send(EOT);
        box.Expect(Bytes{ACK}, "ACK of EOT");
        box.Expect(Bytes{CAN}, "CAN once the wait for a further block is over");
        EXPECT_EQ(Hex(box.ReadUntilQuiet()), "");
    });
    EXPECT_EQ(recorder.Messages(),
              (std::vector<Message>{ReceiveProgress(128, 1000), ReceiveProgress(256, 1000),
                                    ReceiveProgress(384, 1000), {UM_UPLOAD_SHORT, 384, 1000},
                                    Result(RESULT_NO_DATA), ReceiveProgress(0, 0)}));
    EXPECT_EQ(FileBytes(path), Joined(blocks, 3));
}

// A damaged start byte read as EOT: the rest of the block draws a NAK, the box sends the
// block again within the wait, and the transfer goes on as if nothing had happened.
TEST_F(XmodemUploadTest, StartByteDamagedIntoEotIsRecoveredByTheNextCopy)
{
    const auto blocks = BlocksAnnouncing(300, {128, 128, 128});
    const std::string path = home.Path("upload.bin");
    RunUpload(path, PROTOCOL_XMODEM, [&](Box& box) {
        box.Expect(Bytes{CRC_REQUEST}, "start request");
        SendAcked(box, blocks, 1, 1);
        Bytes damaged = Frame(2, blocks[1]);
        damaged.front() = EOT;
        box.Send(damaged);
        box.Expect(Bytes{ACK, NAK}, "ACK of the seeming EOT, then NAK for the rest");
        SendAcked(box, blocks, 2, 3);
        box.Send(EOT);
        box.Expect(Bytes{ACK}, "ACK of EOT");
        EXPECT_EQ(Hex(box.ReadUntilQuiet()), "");
    });
    EXPECT_EQ(recorder.Messages(),
              (std::vector<Message>{ReceiveProgress(128, 300), ReceiveProgress(256, 300),
                                    ReceiveProgress(384, 300), Result(RESULT_SUCCESS),
                                    ReceiveProgress(0, 0)}));
    EXPECT_EQ(FileBytes(path), Joined(blocks, 3));
}

TEST_F(XmodemUploadTest, RepeatedBlockIsAcknowledgedAndNotWritten)
{
    const auto blocks = BlocksAnnouncing(300, {128, 128, 128});
    const std::string path = home.Path("upload.bin");
    RunUpload(path, PROTOCOL_XMODEM, [&](Box& box) {
        box.Expect(Bytes{CRC_REQUEST}, "start request");
        SendAcked(box, blocks, 1, 2);
        box.Send(Frame(2, blocks[1]));
        box.Expect(Bytes{ACK}, "ACK of the repeat");
        SendAcked(box, blocks, 3, 3);
        box.Send(EOT);
        box.Expect(Bytes{ACK}, "ACK of EOT");
    });
    EXPECT_EQ(recorder.Messages(),
              (std::vector<Message>{ReceiveProgress(128, 300), ReceiveProgress(256, 300),
                                    ReceiveProgress(384, 300), Result(RESULT_SUCCESS),
                                    ReceiveProgress(0, 0)}));
    EXPECT_EQ(FileBytes(path), Joined(blocks, 3));
}

// A block number that is neither the expected one nor a repeat means blocks were lost.
TEST_F(XmodemUploadTest, BlockOutOfSequenceCancels)
{
    const auto blocks = BlocksAnnouncing(0, {128, 128, 128});
    const std::string path = home.Path("upload.bin");
    RunUpload(path, PROTOCOL_XMODEM, [&](Box& box) {
        box.Expect(Bytes{CRC_REQUEST}, "start request");
        SendAcked(box, blocks, 1, 1);
        box.Send(Frame(3, blocks[2]));
        box.Expect(Bytes{CAN}, "cancel");
        EXPECT_EQ(Hex(box.ReadUntilQuiet()), "");
    });
    EXPECT_EQ(recorder.Messages(), (std::vector<Message>{ReceiveProgress(128, 0),
                                                         Result(RESULT_NO_DATA),
                                                         ReceiveProgress(0, 0)}));
    EXPECT_EQ(FileBytes(path), Joined(blocks, 1));
}

TEST_F(XmodemUploadTest, StartRequestsStopAtTheBoxsFirstByte)
{
    const auto blocks = BlocksAnnouncing(100, {128});
    const std::string path = home.Path("upload.bin");
    RunUpload(path, PROTOCOL_XMODEM, [&](Box& box) {
        box.Expect(Bytes(3, CRC_REQUEST), "three start requests");
        box.Send(Cat({Frame(1, blocks[0]), Bytes{EOT}}));
        Bytes rest = box.ReadUntilQuiet();
        // One more request may have crossed the block on the line; none follows it.
        rest.erase(rest.begin(), std::find_if(rest.begin(), rest.end(),
                                              [](unsigned char b) { return b != CRC_REQUEST; }));
        EXPECT_EQ(Hex(rest), Hex(Bytes{ACK, ACK}));
    });
    EXPECT_EQ(recorder.Messages(), (std::vector<Message>{ReceiveProgress(128, 100),
                                                         Result(RESULT_SUCCESS),
                                                         ReceiveProgress(0, 0)}));
}

TEST_F(XmodemUploadTest, SilentBoxGets61StartRequests59NaksAndCancel)
{
    platform::SetClockSpeed(100000);
    const std::string path = home.Path("upload.bin");
    RunUpload(path, PROTOCOL_XMODEM, [](Box& box) {
        box.Expect(Cat({Bytes(61, CRC_REQUEST), Bytes(59, NAK), Bytes{CAN}}), "whole exchange");
        EXPECT_EQ(Hex(box.ReadUntilQuiet()), "");
    });
    EXPECT_EQ(recorder.Messages(), (std::vector<Message>{Result(RESULT_NO_DATA), ReceiveProgress(0, 0)}));
}

TEST_F(XmodemUploadTest, DamagedCopiesAreRefusedWithNak)
{
    const Bytes data = Announcing(128, 128);
    const Bytes good = Frame(1, data);
    Bytes badCrc = good;
    badCrc[3 + 128] ^= 0x01;
    // A wrong number pair ends the pass before the data are read: the box's copy stops there.
    const Bytes sameByteTwice = {SOH, 0x01, 0x01};
    const Bytes overlapping = {SOH, 0x01, 0xFF};   // 0x01 | 0xFF is 0xFF, yet no complement
    Bytes badData = good;
    badData[10] ^= 0x40;
    const Bytes damaged[] = {badCrc, sameByteTwice, overlapping, badData};
    for (const Bytes& bad : damaged) {
        SCOPED_TRACE(Hex(Bytes(bad.begin(), bad.begin() + 3)));
        const std::string path = home.Path("upload.bin");
        RunUpload(path, PROTOCOL_XMODEM, [&](Box& box) {
            box.Expect(Bytes{CRC_REQUEST}, "start request");
            box.Send(bad);
            box.Expect(Bytes{NAK}, "refusal");
            box.Send(good);
            box.Expect(Bytes{ACK}, "ACK of the good copy");
            box.Send(EOT);
            box.Expect(Bytes{ACK}, "ACK of EOT");
        });
        EXPECT_EQ(recorder.Messages(), (std::vector<Message>{ReceiveProgress(128, 128),
                                                             Result(RESULT_SUCCESS),
                                                             ReceiveProgress(0, 0)}));
        EXPECT_EQ(FileBytes(path), data);
        recorder.Clear();
    }
}

// A copy damaged on the line leaves part of itself queued (an inserted byte), or ends short
// and takes in bytes that come after it (a dropped one). What is left is dropped before the
// single NAK, so that the next copy is read from its start byte and acknowledged at once.
TEST_F(XmodemUploadTest, DamagedCopyDrawsOneNakWhateverItLeavesQueued)
{
    platform::SetClockSpeed(100);   // the 10000-poll waits for bytes that never come
    const Bytes data = Announcing(1024, 1024);
    const Bytes good = Frame(1, data);
    auto inserted = [&](std::size_t at, unsigned char byte) {
        Bytes copy = good;
        copy.insert(copy.begin() + static_cast<long>(at), byte);
        return copy;
    };
    auto damaged = [&](std::size_t at) {
        Bytes copy = good;
        copy[at] ^= 0xFF;
        return copy;
    };
    auto dropped = [&](std::size_t at) {
        Bytes copy = good;
        copy.erase(copy.begin() + static_cast<long>(at));
        return copy;
    };
    struct Case {
        const char* name;
        Bytes copy;
    };
    const Case cases[] = {
        {"byte inserted in the data", inserted(500, 0x55)},
        {"start byte inserted in the data", inserted(700, SOH)},
        {"byte inserted before the number", inserted(1, 0x01)},
        {"byte dropped from the data", dropped(300)},
        {"last check byte dropped", dropped(good.size() - 1)},
        {"check byte damaged, noise after it", Cat({damaged(good.size() - 1), Bytes{0x43, 0x15}})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = home.Path("upload.bin");
        RunUpload(path, PROTOCOL_XMODEM, [&](Box& box) {
            box.Expect(Bytes{CRC_REQUEST}, "start request");
            box.Send(c.copy);
            box.Expect(Bytes{NAK}, "one refusal");
            box.Send(good);
            box.Expect(Bytes{ACK}, "ACK of the good copy");
            box.Send(EOT);
            box.Expect(Bytes{ACK}, "ACK of EOT");
            EXPECT_EQ(Hex(box.ReadUntilQuiet()), "");
        });
        EXPECT_EQ(recorder.Messages(), (std::vector<Message>{ReceiveProgress(1024, 1024),
                                                             Result(RESULT_SUCCESS),
                                                             ReceiveProgress(0, 0)}));
        EXPECT_EQ(FileBytes(path), data);
        recorder.Clear();
    }
}

TEST_F(XmodemUploadTest, BoxCancelEndsWithoutAnswer)
{
    const auto blocks = BlocksAnnouncing(1000, {128, 128});
    const std::string path = home.Path("upload.bin");
    RunUpload(path, PROTOCOL_XMODEM, [&](Box& box) {
        box.Expect(Bytes{CRC_REQUEST}, "start request");
        SendAcked(box, blocks, 1, 1);
        box.Send(CAN);
        EXPECT_EQ(Hex(box.ReadUntilQuiet()), "");
    });
    EXPECT_EQ(recorder.Messages(), (std::vector<Message>{ReceiveProgress(128, 1000),
                                                         Result(RESULT_NO_DATA),
                                                         ReceiveProgress(0, 0)}));
}

// A stop while the worker waits for the next block: two CAN at once; the worker then gives
// the block up with "No Send Data", its own CAN no longer going out.
TEST_F(XmodemUploadTest, CancelWhileWaitingForTheNextBlock)
{
    const auto blocks = BlocksAnnouncing(1000, {128});
    RunUpload(home.Path("upload.bin"), PROTOCOL_XMODEM, [&](Box& box) {
        box.Expect(Bytes{CRC_REQUEST}, "start request");
        SendAcked(box, blocks, 1, 1);
        ASSERT_TRUE(recorder.WaitForCount(1));
        box.RequestCancel();
        box.Expect(Bytes{CAN, CAN}, "two CAN");
        EXPECT_EQ(Hex(box.ReadUntilQuiet()), "");
    });
    EXPECT_EQ(recorder.Messages(),
              (std::vector<Message>{ReceiveProgress(128, 1000), Result(RESULT_NO_DATA),
                                    Result(RESULT_STOPPED), ReceiveProgress(0, 0)}));
}

// A stop that lands while the progress message is handled used to end the worker without a
// word to the box, which then went on sending into the next transfer.
TEST_F(XmodemUploadTest, CancelWhileTheProgressMessageIsHandled)
{
    const auto blocks = BlocksAnnouncing(1000, {128});
    StopDuring(UM_RECEIVE_PROGRESS);
    RunUpload(home.Path("upload.bin"), PROTOCOL_XMODEM, [&](Box& box) {
        box.Expect(Bytes{CRC_REQUEST}, "start request");
        SendAcked(box, blocks, 1, 1);
        box.Expect(Bytes{CAN, CAN}, "two CAN");
        EXPECT_EQ(Hex(box.ReadUntilQuiet()), "");
    });
    EXPECT_EQ(recorder.Messages(),
              (std::vector<Message>{ReceiveProgress(128, 1000), Result(RESULT_STOPPED),
                                    ReceiveProgress(0, 0)}));
}

// A stopped worker stops asking for the start at once and cancels instead.
TEST_F(XmodemUploadTest, CancelWhileRequestingStart)
{
    platform::SetClockSpeed(100);
    RunUpload(home.Path("upload.bin"), PROTOCOL_XMODEM, [](Box& box) {
        box.Expect(Bytes{CRC_REQUEST}, "start request");
        box.RequestCancel();
        const Bytes rest = box.ReadUntilQuiet();
        ASSERT_GE(rest.size(), 2u);
        EXPECT_EQ(Hex(Bytes(rest.end() - 2, rest.end())), Hex(Bytes{CAN, CAN}));
        EXPECT_LE(std::count(rest.begin(), rest.end(), CRC_REQUEST), 1) << Hex(rest);
    });
    EXPECT_EQ(recorder.Messages(), (std::vector<Message>{Result(RESULT_STOPPED), ReceiveProgress(0, 0)}));
}

// A file that cannot take the data is no success.
TEST_F(XmodemUploadTest, WriteErrorCancels)
{
    const auto blocks = BlocksAnnouncing(128, {128});
    FullDisk full;
    RunUpload(home.Path("dump.bin"), PROTOCOL_XMODEM, [&](Box& box) {
        box.Expect(Bytes{CRC_REQUEST}, "start request");
        box.Send(Frame(1, blocks[0]));
        box.Expect(Bytes{ACK, CAN}, "ACK, then cancel");
    });
    EXPECT_EQ(recorder.Messages(), (std::vector<Message>{Result(RESULT_NO_DATA), ReceiveProgress(0, 0)}));
}

TEST_F(XmodemUploadTest, Block256IsExpectedAsZero)
{
    platform::SetClockSpeed(10);   // the 10 ms pause before every pass
    const std::vector<std::size_t> lengths(257, 128);
    const auto blocks = BlocksAnnouncing(257 * 128, lengths);
    const std::string path = home.Path("upload.bin");
    RunUpload(path, PROTOCOL_XMODEM, [&](Box& box) {
        box.Expect(Bytes{CRC_REQUEST}, "start request");
        SendAcked(box, blocks, 1, 257);
        box.Send(EOT);
        box.Expect(Bytes{ACK}, "ACK of EOT");
    });
    const auto messages = recorder.Messages();
    ASSERT_EQ(messages.size(), 259u);
    EXPECT_EQ(messages[255], ReceiveProgress(256 * 128, 257 * 128));
    EXPECT_EQ(messages[257], Result(RESULT_SUCCESS));
    EXPECT_EQ(FileBytes(path), Joined(blocks, 257));
}

}  // namespace
