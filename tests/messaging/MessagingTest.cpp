/*
 * Tests platform::SendMessage across threads. A FunctionTarget made on the test's thread records
 * where and with what its handler runs, and TestThread senders send to it. Meanwhile the test's
 * TestThread::Wait pumps messages, which is where a send queued from another thread gets handled.
 * The cases cover results, direct calls, order under load, nested and re-entrant sends, dead
 * targets and the global hooks, which each hook test sets back to nullptr.
 */
#include "platform/Messaging.h"
#include "tests/messaging/FunctionTarget.h"
#include "tests/messaging/Gate.h"
#include "tests/messaging/TestThread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

namespace {

constexpr UINT UM_TEST = 0x500;

TEST(Messaging, HandlerRunsOnTheOwnerThreadAndTheSenderGetsItsResult)
{
    const auto owner = std::this_thread::get_id();
    std::thread::id handledOn;
    FunctionTarget target([&](UINT msg, WPARAM w, LPARAM l) -> LRESULT {
        handledOn = std::this_thread::get_id();
        // Mixes all three arguments so that a lost or swapped one changes the result: (0x500 + 4)
        // * -3 = -3852.
        return static_cast<LRESULT>(msg + w) * l;
    });
    LRESULT result = 0;
    TestThread sender([&] { result = platform::SendMessage(&target, UM_TEST, 4, -3); });
    // Wait pumps messages on this thread, which owns the target, so the sender's call is handled
    // here while it waits.
    sender.Wait();
    EXPECT_EQ(handledOn, owner);
    EXPECT_EQ(result, static_cast<LRESULT>(UM_TEST + 4) * -3);
}

TEST(Messaging, SendOnTheOwnerThreadCallsTheHandlerDirectly)
{
    int depth = 0;
    FunctionTarget target([&](UINT, WPARAM w, LPARAM) -> LRESULT {
        ++depth;
        return static_cast<LRESULT>(w) * 2;
    });
    EXPECT_EQ(platform::SendMessage(&target, UM_TEST, 21, 0), 42);
    EXPECT_EQ(depth, 1);
}

TEST(Messaging, SendToNoTargetReturnsZero)
{
    EXPECT_EQ(platform::SendMessage(nullptr, UM_TEST, 1, 1), 0);
}

TEST(Messaging, ManySendersKeepTheirOrderAndLoseNothing)
{
    constexpr WPARAM kSenders = 8;
    constexpr LPARAM kMessages = 250;
    std::vector<std::vector<LPARAM>> received(kSenders);
    FunctionTarget target([&](UINT, WPARAM sender, LPARAM sequence) -> LRESULT {
        // received is written without a lock; that holds as long as every handler call runs on the
        // owner thread, as the first test checks.
        received[sender].push_back(sequence);
        // The reply sequence + 1 lets each sender tell its own answer from another's.
        return sequence + 1;
    });
    std::vector<std::unique_ptr<TestThread>> senders;
    std::atomic<int> wrongReplies{0};
    for (WPARAM s = 0; s < kSenders; ++s) {
        senders.push_back(std::make_unique<TestThread>([&, s] {
            for (LPARAM i = 0; i < kMessages; ++i) {
                if (platform::SendMessage(&target, UM_TEST, s, i) != i + 1)
                    ++wrongReplies;
            }
        }));
    }
    for (auto& sender : senders)
        sender->Wait();
    EXPECT_EQ(wrongReplies, 0);
    for (WPARAM s = 0; s < kSenders; ++s) {
        ASSERT_EQ(received[s].size(), static_cast<std::size_t>(kMessages)) << "sender " << s;
        for (LPARAM i = 0; i < kMessages; ++i)
            EXPECT_EQ(received[s][i], i) << "sender " << s;
    }
}

// Thread B sends to A's target; A's handler sends to B's target while B still waits for A.
TEST(Messaging, NestedSendsBetweenTwoThreadsDoNotDeadlock)
{
    std::atomic<FunctionTarget*> targetOfB{nullptr};
    std::thread::id threadB;
    std::thread::id nestedHandledOn;
    FunctionTarget targetOfA([&](UINT, WPARAM w, LPARAM) -> LRESULT {
        // Trace: B sends w=1; this handler sends w=2 to B's target, which runs on B while B waits,
        // giving 20; adding 1 gives the 21 checked below.
        return platform::SendMessage(targetOfB.load(), UM_TEST, w + 1, 0) + 1;
    });
    LRESULT result = 0;
    TestThread b([&] {
        threadB = std::this_thread::get_id();
        FunctionTarget own([&](UINT, WPARAM w, LPARAM) -> LRESULT {
            nestedHandledOn = std::this_thread::get_id();
            return static_cast<LRESULT>(w) * 10;
        });
        targetOfB = &own;
        result = platform::SendMessage(&targetOfA, UM_TEST, 1, 0);
    });
    b.Wait();
    EXPECT_EQ(result, 21);
    EXPECT_EQ(nestedHandledOn, threadB);
}

// A handler that waits for another thread (as a modal dialog or a stop does) still handles
// the messages that thread sends meanwhile, one level deeper.
TEST(Messaging, HandlerMayWaitAndHandleFurtherMessages)
{
    std::vector<WPARAM> order;
    FunctionTarget target([&](UINT, WPARAM w, LPARAM) -> LRESULT {
        order.push_back(w);
        if (w == 1) {
            // A second message to the same target, sent while the handler for w=1 waits;
            // inner.Wait pumps it, so 2 and 102 come between 1 and 101.
            TestThread inner([&] { platform::SendMessage(&target, UM_TEST, 2, 0); });
            inner.Wait();
        }
        order.push_back(w + 100);
        return 0;
    });
    TestThread outer([&] { platform::SendMessage(&target, UM_TEST, 1, 0); });
    outer.Wait();
    EXPECT_EQ(order, (std::vector<WPARAM>{1, 2, 102, 101}));
}

TEST(Messaging, DestroyedTargetReleasesAWaitingSenderWithZero)
{
    Gate queued;
    platform::SetWakeHook([&] { queued.Open(); });
    bool handled = false;
    auto target = std::make_unique<FunctionTarget>([&](UINT, WPARAM, LPARAM) -> LRESULT {
        handled = true;
        return 7;
    });
    LRESULT result = -1;
    TestThread sender([&] { result = platform::SendMessage(target.get(), UM_TEST, 0, 0); });
    // The wake hook opens the gate once the send is queued, so the target is destroyed only while
    // the sender waits for its reply.
    queued.Wait();
    target.reset();
    sender.Wait();
    // The hook captures the local gate by reference, so it is cleared before the test returns.
    platform::SetWakeHook(nullptr);
    EXPECT_FALSE(handled);
    EXPECT_EQ(result, 0);
}

// Nobody is left to handle messages for a thread that has ended: the sender is not kept.
TEST(Messaging, TargetOfAnEndedThreadAnswersZero)
{
    std::unique_ptr<FunctionTarget> orphan;
    bool handled = false;
    // The target's owner is this short-lived thread, which has ended by the time the send below is
    // made.
    TestThread owner([&] {
        orphan = std::make_unique<FunctionTarget>([&](UINT, WPARAM, LPARAM) -> LRESULT {
            handled = true;
            return 7;
        });
    });
    owner.Wait();
    EXPECT_EQ(platform::SendMessage(orphan.get(), UM_TEST, 0, 0), 0);
    EXPECT_FALSE(handled);
}

TEST(Messaging, WakeHookRunsOnTheSenderAfterTheMessageIsQueued)
{
    std::thread::id wokenFrom;
    std::thread::id sentFrom;
    // The hook records the thread it runs on; the value is read only after sender.Wait.
    platform::SetWakeHook([&] { wokenFrom = std::this_thread::get_id(); });
    FunctionTarget target([](UINT, WPARAM, LPARAM) -> LRESULT { return 1; });
    TestThread sender([&] {
        sentFrom = std::this_thread::get_id();
        platform::SendMessage(&target, UM_TEST, 0, 0);
    });
    sender.Wait();
    platform::SetWakeHook(nullptr);
    EXPECT_EQ(wokenFrom, sentFrom);
}

TEST(Messaging, PumpRunsTheWaitHookWithoutReenteringIt)
{
    int hookCalls = 0;
    platform::SetWaitHook([&] {
        ++hookCalls;
        // The hook pumps in turn; the counts below show that this nested pump does not run the
        // hook again, so there is one call per outer pump.
        platform::PumpMessages();
    });
    platform::PumpMessages();
    EXPECT_EQ(hookCalls, 1);
    platform::PumpMessages();
    EXPECT_EQ(hookCalls, 2);
    platform::SetWaitHook(nullptr);
    platform::PumpMessages();
    EXPECT_EQ(hookCalls, 2);
}

}  // namespace
