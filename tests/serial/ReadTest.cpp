// Timed, exact-length reads, writes and purges of the session while a transfer flag is set.
#include "tests/serial/SerialFixture.h"

#include "protocol/Status.h"
#include "tests/messaging/ScopedClockSpeed.h"

#include <chrono>
#include <string>
#include <thread>

namespace {

// The test thread reads the port as a worker would: no receive thread, a run flag set.
class ReadTest : public SessionTest {
protected:
    void SetUp() override
    {
        SessionTest::SetUp();
        session.StopReceiver();
        session.m_bDownloading = 1;
    }
    void TearDown() override
    {
        session.m_bDownloading = 0;
        session.m_bUploading = 0;
    }

    void WaitQueued(unsigned count)
    {
        PumpUntil([&] { return QueuedBytes(*session.m_pPort) >= count; }, "queued bytes");
    }

    // Sends `bytes` from another thread after `delay` of real time.
    std::thread SendLater(std::string bytes, std::chrono::milliseconds delay)
    {
        return std::thread([this, bytes, delay] {
            std::this_thread::sleep_for(delay);
            pty.Send(bytes);
        });
    }

    unsigned char buffer[16] = {};
    std::string Got(unsigned n) const { return std::string(buffer, buffer + n); }
};

}  // namespace

TEST_F(ReadTest, LengthZeroTimesOutAtOnce)
{
    EXPECT_EQ(session.ReadTimed(buffer, 0, 1000000), COMM_TIMEOUT);
    EXPECT_EQ(session.ReadBlock(buffer, 0, 0), 0u);
}

TEST_F(ReadTest, ReadsExactlyTheLengthAsked)
{
    pty.Send("abcdef");
    ASSERT_EQ(session.ReadTimed(buffer, 4, 100000), 4u);
    EXPECT_EQ(Got(4), "abcd");
    ASSERT_EQ(session.ReadTimed(buffer, 2, 100000), 2u);
    EXPECT_EQ(Got(2), "ef");
}

TEST_F(ReadTest, NeverReturnsAShortBlock)
{
    pty.Send("abc");
    WaitQueued(3);
    {
        ScopedClockSpeed fast(1000);
        EXPECT_EQ(session.ReadTimed(buffer, 4, 2000), COMM_TIMEOUT);
    }
    std::thread sender = SendLater("d", std::chrono::milliseconds(50));
    EXPECT_EQ(session.ReadTimed(buffer, 4, 100000), 4u);
    sender.join();
    EXPECT_EQ(Got(4), "abcd");
}

TEST_F(ReadTest, TimesOutAfterThePollCount)
{
    ScopedClockSpeed fast(1000);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(session.ReadTimed(buffer, 1, 20000), COMM_TIMEOUT);
    // 20000 polls of 1 ms platform time are 20 ms of real time at this speed, at the least.
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(20));
}

TEST_F(ReadTest, AByteArrivingDuringTheWaitIsReturned)
{
    std::thread sender = SendLater("x", std::chrono::milliseconds(30));
    EXPECT_EQ(session.ReadTimed(buffer, 1, 20000), 1u);
    sender.join();
    EXPECT_EQ(Got(1), "x");
}

TEST_F(ReadTest, EitherRunFlagLetsTheReadWait)
{
    pty.Send("u");
    session.m_bDownloading = 0;
    session.m_bUploading = 1;
    EXPECT_EQ(session.ReadTimed(buffer, 1, 100000), 1u);
}

// With both flags clear the read gives up before its first sleep: a million polls of real
// milliseconds would outlast the test's time-out.
TEST_F(ReadTest, StoppedTransferTimesOutWithoutSleeping)
{
    session.m_bDownloading = 0;
    EXPECT_EQ(session.ReadTimed(buffer, 1, 1000000), COMM_TIMEOUT);
    pty.Send("q");
    WaitQueued(1);
    EXPECT_EQ(session.ReadTimed(buffer, 1, 1000000), COMM_TIMEOUT);
}

TEST_F(ReadTest, ZeroPollsReadWhatIsQueuedWithoutLookingAtTheFlags)
{
    session.m_bDownloading = 0;
    EXPECT_EQ(session.ReadBlock(buffer, 8, 0), 0u);
    pty.Send("xyz");
    WaitQueued(3);
    EXPECT_EQ(session.ReadBlock(buffer, 8, 0), 3u);
    EXPECT_EQ(Got(3), "xyz");
}

TEST_F(ReadTest, WriteBlockSendsAllBytes)
{
    const std::string text = "hello box";
    EXPECT_EQ(session.WriteBlock(text.data(), static_cast<unsigned>(text.size())), text.size());
    const auto got = pty.Receive(text.size(), std::chrono::seconds(5));
    EXPECT_EQ(std::string(got.begin(), got.end()), text);
}

TEST_F(ReadTest, PurgeDiscardsQueuedInput)
{
    pty.Send("stale");
    WaitQueued(5);
    EXPECT_EQ(session.PurgePort(), 1);
    EXPECT_EQ(QueuedBytes(*session.m_pPort), 0u);
}

TEST_F(ReadTest, ClosedPortNeitherReadsNorWrites)
{
    session.m_bDownloading = 0;
    session.Disconnect();
    session.m_bDownloading = 1;
    EXPECT_EQ(session.WriteBlock("x", 1), 0u);
    EXPECT_EQ(session.ReadTimed(buffer, 1, 1000000), COMM_TIMEOUT);
    EXPECT_EQ(session.PurgePort(), 0);
}
