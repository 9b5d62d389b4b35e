// The receive thread between transfers.
#include "tests/serial/SerialFixture.h"

#include "protocol/Messages.h"

#include <chrono>
#include <thread>

namespace {

std::vector<unsigned char> Pattern(std::size_t size)
{
    std::vector<unsigned char> bytes(size);
    for (std::size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<unsigned char>((i * 7 + i / 251) & 0xFF);
    return bytes;
}

// Checks that `sent` reached the target as UM_COMM_RECEIVED chunks of at most RECEIVE_CHUNK
// bytes, each followed by a zero byte, in order and complete.
void ExpectDelivered(const RecordingTarget& target, const std::vector<unsigned char>& sent)
{
    for (const auto& m : target.messages) {
        EXPECT_EQ(m.msg, UM_COMM_RECEIVED);
        EXPECT_GE(m.wParam, 1u);
        EXPECT_LE(m.wParam, RECEIVE_CHUNK);
        EXPECT_TRUE(m.zeroAfter);
    }
    EXPECT_EQ(target.ReceivedBytes(), sent);
}

}  // namespace

TEST_F(SessionTest, BytesBetweenTransfersReachTheTargetInChunks)
{
    const auto sent = Pattern(10000);
    std::thread box([&] { pty.Send(sent); });
    PumpUntil([&] { return target.ReceivedBytes().size() >= sent.size(); }, "10000 bytes");
    box.join();
    ExpectDelivered(target, sent);
}

TEST_F(SessionTest, StoppedReceiverLeavesBytesQueued)
{
    EXPECT_EQ(session.StopReceiver(), 1);
    EXPECT_EQ(session.m_hRecvThread.load(), nullptr);
    EXPECT_EQ(session.m_bReceiving.load(), 0);
    EXPECT_EQ(session.StopReceiver(), 1);

    pty.Send("left");
    PumpUntil([&] { return QueuedBytes(*session.m_pPort) == 4; }, "4 queued bytes");
    platform::HandleSentMessages();
    EXPECT_TRUE(target.messages.empty());

    ASSERT_EQ(session.StartReceiver(), 1);
    PumpUntil([&] { return target.ReceivedBytes().size() >= 4; }, "the queued bytes");
    ExpectDelivered(target, {'l', 'e', 'f', 't'});
}

TEST_F(SessionTest, ReceiverRestartsAndStopsAgainManyTimes)
{
    for (int round = 0; round < 50; ++round) {
        ASSERT_EQ(session.StopReceiver(), 1);
        ASSERT_EQ(session.StartReceiver(), 1);
    }
    pty.Send("ok");
    PumpUntil([&] { return target.ReceivedBytes().size() >= 2; }, "2 bytes");
    ExpectDelivered(target, {'o', 'k'});
}

TEST_F(SessionTest, ReceiverBlockedInASendIsStoppedByDisconnect)
{
    // The test thread handles no message here, so once the receive thread has read the
    // bytes it waits in its send until the disconnect's wait handles it.
    pty.Send("busy");
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(session.Disconnect(), 1);
    EXPECT_EQ(session.m_hRecvThread.load(), nullptr);
    const auto got = target.ReceivedBytes();
    // On a slow machine the thread may not have read them before it was told to stop.
    EXPECT_TRUE(got.empty() || got == std::vector<unsigned char>({'b', 'u', 's', 'y'}));
}

// Every step of a wait clears the event mask; a receive thread started meanwhile (as an
// ending worker does) must still hear the bytes that come after the wait.
TEST_F(SessionTest, WaitingForAnotherThreadLeavesTheReceiverListening)
{
    platform::HTHREAD sleeper = platform::CreateThreadSuspended(
        [](void*) -> unsigned {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            return 0;
        },
        nullptr);
    ASSERT_TRUE(platform::ResumeThread(sleeper));
    session.WaitThread(sleeper);
    platform::CloseThreadHandle(sleeper);

    pty.Send("after");
    PumpUntil([&] { return target.ReceivedBytes().size() >= 5; }, "bytes after the wait");
    ExpectDelivered(target, {'a', 'f', 't', 'e', 'r'});
}

TEST_F(SessionTest, LostDeviceBetweenTransfersStillDisconnects)
{
    pty.HangUp();
    // Long enough for the receive thread to meet the hang-up and wait on it.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(session.Disconnect(), 1);
    EXPECT_EQ(session.m_hRecvThread.load(), nullptr);
    EXPECT_EQ(session.m_pPort->m_bOpen, 0);
    EXPECT_TRUE(target.messages.empty());
}
