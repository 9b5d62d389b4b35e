// Waiting for input on a serial device: bytes taken ahead of the reads still count as queued,
// come out in order and go with a purge; a wait ends when the bytes are there, when its
// deadline passes, when another thread sets the event mask, or when the device goes away.
#include "platform/SerialDevice.h"

#include "tests/support/PtyPair.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fcntl.h>
#include <string>
#include <thread>
#include <unistd.h>

using namespace platform;
using namespace std::chrono_literals;

namespace {

using SteadyClock = std::chrono::steady_clock;

// Longer than any passing wait here: only a hang runs into it.
constexpr auto kGuard = 20s;

class SerialInputTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        port = OpenSerialPort(pty.slavePath());
        ASSERT_NE(port, nullptr);
        DCB dcb{};
        dcb.BaudRate = 115200;
        dcb.ByteSize = 8;
        dcb.StopBits = ONESTOPBIT;
        ASSERT_TRUE(ConfigureSerialPort(port, dcb));
    }
    void TearDown() override { CloseSerialPort(port); }

    InputWait Wait(DWORD length, SteadyClock::duration within = kGuard, DWORD burst = 0)
    {
        return WaitSerialInput(port, length, burst, SteadyClock::now() + within);
    }

    std::string Read(DWORD length)
    {
        std::string bytes(length, '\0');
        DWORD n = 0;
        EXPECT_TRUE(ReadSerial(port, bytes.data(), length, &n));
        bytes.resize(n);
        return bytes;
    }

    DWORD Queued()
    {
        DWORD n = 0;
        EXPECT_TRUE(InputQueueLength(port, &n));
        return n;
    }

    // Sends `bytes` from another thread once `delay` has passed.
    std::thread SendLater(std::string bytes, std::chrono::milliseconds delay)
    {
        return std::thread([this, bytes, delay] {
            std::this_thread::sleep_for(delay);
            pty.Send(bytes);
        });
    }

    PtyPair pty;
    HPORT port = nullptr;
};

}  // namespace

TEST_F(SerialInputTest, BytesTakenAheadAreQueuedAndComeOutInOrder)
{
    pty.Send("abcdefgh");
    ASSERT_EQ(Wait(3), InputWait::Ready);
    EXPECT_EQ(Queued(), 8u);
    EXPECT_EQ(Read(1), "a");
    EXPECT_EQ(Read(2), "bc");
    pty.Send("ij");
    ASSERT_EQ(Wait(7), InputWait::Ready);
    EXPECT_EQ(Queued(), 7u);
    // A read longer than what was taken ahead gets the rest from the device.
    EXPECT_EQ(Read(100), "defghij");
    EXPECT_EQ(Read(100), "");
    EXPECT_EQ(Queued(), 0u);
}

TEST_F(SerialInputTest, PurgeDropsTheBytesTakenAhead)
{
    pty.Send("stale");
    ASSERT_EQ(Wait(5), InputWait::Ready);
    ASSERT_TRUE(PurgeSerialPort(port));
    EXPECT_EQ(Queued(), 0u);
    pty.Send("new");
    ASSERT_EQ(Wait(3), InputWait::Ready);
    EXPECT_EQ(Read(10), "new");
}

TEST_F(SerialInputTest, ShortInputWaitsUntilTheDeadline)
{
    pty.Send("abc");
    const auto start = SteadyClock::now();
    EXPECT_EQ(Wait(4, 50ms), InputWait::TimedOut);
    EXPECT_GE(SteadyClock::now() - start, 50ms);
    EXPECT_EQ(Queued(), 3u);
    EXPECT_EQ(Wait(0, 0ms), InputWait::Ready);
}

TEST_F(SerialInputTest, BytesArrivingDuringTheWaitEndIt)
{
    struct Case {
        const char* name;
        std::string before;
        std::string later;
        DWORD length;
    };
    const Case cases[] = {
        {"nothing queued, one byte comes", "", "x", 1},
        {"three of four queued, the fourth comes", "abc", "d", 4},
        {"a block comes in pieces", "", std::string(1029, 'k'), 1029},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        pty.Send(c.before);
        std::thread sender = SendLater(c.later, 30ms);
        EXPECT_EQ(Wait(c.length), InputWait::Ready);
        sender.join();
        EXPECT_EQ(Read(c.length), c.before + c.later);
    }
}

// More than the bytes taken ahead can hold: the device's own queue counts too.
TEST_F(SerialInputTest, WaitLongerThanWhatIsTakenAheadSeesEveryByte)
{
    std::string block(10000, '\0');
    for (std::size_t i = 0; i < block.size(); ++i)
        block[i] = static_cast<char>(i * 13);
    std::thread sender([&] {
        for (std::size_t i = 0; i < block.size(); i += 1000) {
            pty.Send(block.substr(i, 1000));
            std::this_thread::sleep_for(1ms);
        }
    });
    EXPECT_EQ(Wait(static_cast<DWORD>(block.size())), InputWait::Ready);
    sender.join();
    EXPECT_EQ(Queued(), block.size());
    EXPECT_TRUE(Read(static_cast<DWORD>(block.size())) == block);
}

// A burst announced but cut short (noise ate the rest) still gives the bytes that came.
TEST_F(SerialInputTest, BurstCutShortEndsWithTheBytesThere)
{
    for (const char* before : {"", "s"}) {
        SCOPED_TRACE(*before ? "first byte queued already" : "first byte comes later");
        pty.Send(before);
        std::thread sender = SendLater(*before ? "" : "t", 30ms);
        EXPECT_EQ(Wait(1, kGuard, 1029), InputWait::Ready);
        sender.join();
        EXPECT_EQ(Read(10), *before ? "s" : "t");
    }
}

TEST_F(SerialInputTest, EventMaskFromAnotherThreadWakesTheWait)
{
    pty.Send("ab");
    std::thread stopper([&] {
        std::this_thread::sleep_for(30ms);
        SetEventMask(port, 0);
    });
    EXPECT_EQ(Wait(3), InputWait::Woken);
    stopper.join();
    // The wake-up is taken: the next wait runs its course.
    EXPECT_EQ(Wait(3, 20ms), InputWait::TimedOut);
}

TEST_F(SerialInputTest, EventWaitSeesBytesTakenAhead)
{
    pty.Send("xy");
    ASSERT_EQ(Wait(2), InputWait::Ready);
    ASSERT_TRUE(SetEventMask(port, EV_RXCHAR));
    DWORD events = 0;
    ASSERT_TRUE(WaitSerialEvent(port, &events));
    EXPECT_EQ(events, EV_RXCHAR);
    EXPECT_EQ(Read(10), "xy");
}

TEST_F(SerialInputTest, LostDeviceEndsTheWait)
{
    // Closes the master in place while the wait sleeps: /dev/null takes its descriptor.
    std::thread unplug([&] {
        std::this_thread::sleep_for(30ms);
        int null = open("/dev/null", O_RDWR | O_CLOEXEC);
        dup2(null, pty.master());
        close(null);
    });
    EXPECT_EQ(Wait(1), InputWait::Lost);
    unplug.join();
    EXPECT_TRUE(SerialDeviceLost(port));
    EXPECT_EQ(Wait(1), InputWait::Lost);
}
