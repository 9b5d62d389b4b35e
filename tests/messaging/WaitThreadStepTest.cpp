#include "platform/Messaging.h"
#include "tests/messaging/FunctionTarget.h"
#include "tests/messaging/Gate.h"
#include "tests/messaging/ScopedClockSpeed.h"
#include "tests/messaging/TestThread.h"

#include <gtest/gtest.h>

#include <atomic>

namespace {

constexpr UINT UM_TEST = 0x503;
// About eleven days of real time at speed 1: a step of this length only ends by a wake-up.
constexpr unsigned kEndlessStep = 1'000'000'000;

TEST(WaitThreadStep, EndedOrMissingThreadIsReportedAtOnce)
{
    EXPECT_TRUE(platform::WaitThreadStep(nullptr, kEndlessStep));
    TestThread notStarted([] {}, TestThread::Start::Suspended);
    EXPECT_TRUE(platform::WaitThreadStep(notStarted.handle(), kEndlessStep));
    TestThread ended([] {});
    ended.Wait();
    EXPECT_TRUE(platform::WaitThreadStep(ended.handle(), kEndlessStep));
}

TEST(WaitThreadStep, StepEndsWithFalseWhileTheThreadRuns)
{
    ScopedClockSpeed speed(1000);
    Gate gate;
    TestThread thread([&] { gate.Wait(); });
    for (int i = 0; i < 3; ++i)
        EXPECT_FALSE(platform::WaitThreadStep(thread.handle(), 10));
    gate.Open();
}

// Each thread ends while (almost always) the waiter is inside an endless step.
TEST(WaitThreadStep, ThreadEndWakesTheWaiter)
{
    for (int i = 0; i < 20; ++i) {
        TestThread thread([] { platform::Sleep(2); });
        EXPECT_TRUE(platform::WaitThreadStep(thread.handle(), kEndlessStep));
    }
}

// 1,000 messages through minute-long steps: days if a message did not end its step.
TEST(WaitThreadStep, SentMessagesEndTheStepEarly)
{
    constexpr LPARAM kMessages = 1000;
    LPARAM handled = 0;
    FunctionTarget target([&](UINT, WPARAM, LPARAM l) -> LRESULT {
        ++handled;
        return l;
    });
    std::atomic<LPARAM> answered{0};
    TestThread sender([&] {
        for (LPARAM i = 1; i <= kMessages; ++i)
            answered += platform::SendMessage(&target, UM_TEST, 0, i) == i;
    });
    sender.Wait(60000);
    EXPECT_EQ(handled, kMessages);
    EXPECT_EQ(answered, kMessages);
}

TEST(WaitThreadStep, WaiterHandlesMessagesAndSeesTheEndInOneLoop)
{
    ScopedClockSpeed speed(100);
    LPARAM sum = 0;
    FunctionTarget target([&](UINT, WPARAM, LPARAM l) -> LRESULT {
        sum += l;
        return 0;
    });
    TestThread sender([&] {
        for (LPARAM i = 1; i <= 100; ++i) {
            platform::SendMessage(&target, UM_TEST, 0, i);
            platform::Sleep(1);
        }
    });
    sender.Wait(10);
    EXPECT_EQ(sum, 5050);
}

}  // namespace
