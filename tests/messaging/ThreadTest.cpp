/*
 * Tests the platform thread calls: creating suspended threads and resuming them, duplicating and
 * closing handles, null handles, and end watchers. A Gate holds a thread running while the test
 * checks it, and WaitThreadPumping or TestThread::Wait waits for its end.
 */
#include "platform/Thread.h"
#include "tests/messaging/Gate.h"
#include "tests/messaging/TestThread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace {

struct Handoff {
    int written = 0;   // plain on purpose: a run before Resume is a data race the sanitizer sees
    int seen = -1;
    std::atomic<int> runs{0};
};

unsigned RecordHandoff(void* param)
{
    auto* handoff = static_cast<Handoff*>(param);
    // seen equals the i + 1 written by the test only if the thread ran after that write, that is,
    // after Resume.
    handoff->seen = handoff->written;
    ++handoff->runs;
    return 0;
}

TEST(Thread, SuspendedThreadRunsOnlyAfterResumeAndOnlyOnce)
{
    std::vector<Handoff> handoffs(16);
    std::vector<platform::HTHREAD> threads;
    for (auto& handoff : handoffs)
        threads.push_back(platform::CreateThreadSuspended(RecordHandoff, &handoff));
    for (std::size_t i = 0; i < threads.size(); ++i) {
        ASSERT_NE(threads[i], nullptr);
        EXPECT_TRUE(platform::IsThreadEnded(threads[i])) << "a thread not started counts as ended";
        // Written after creation and before Resume; a thread that ran early would see 0.
        handoffs[i].written = static_cast<int>(i) + 1;
    }
    for (auto* thread : threads) {
        EXPECT_TRUE(platform::ResumeThread(thread));
        // A second Resume of the same thread returns false, and runs below stays 1.
        EXPECT_FALSE(platform::ResumeThread(thread));
    }
    for (std::size_t i = 0; i < threads.size(); ++i) {
        WaitThreadPumping(threads[i], 10);
        platform::CloseThreadHandle(threads[i]);
        EXPECT_EQ(handoffs[i].seen, static_cast<int>(i) + 1);
        EXPECT_EQ(handoffs[i].runs, 1);
    }
}

TEST(Thread, ClosingAHandleLeavesTheThreadRunningToItsEnd)
{
    Gate gate;
    std::atomic<bool> finished{false};
    TestThread thread([&] {
        gate.Wait();
        finished = true;
    });
    platform::HTHREAD second = platform::DuplicateThreadHandle(thread.handle());
    ASSERT_NE(second, nullptr);
    // Closing the second handle while the gate holds the thread must leave the thread running.
    platform::CloseThreadHandle(second);
    EXPECT_FALSE(platform::IsThreadEnded(thread.handle()));
    gate.Open();
    thread.Wait();
    EXPECT_TRUE(finished);
}

// The worker's way out: it closes its own handle while another handle still waits for it.
struct SelfClosing {
    Gate gate;
    platform::HTHREAD own = nullptr;
    std::atomic<bool> closed{false};
};

unsigned CloseOwnHandle(void* param)
{
    auto* worker = static_cast<SelfClosing*>(param);
    worker->gate.Wait();
    // Closes the handle it was made with, while the test's duplicate still refers to the thread.
    platform::CloseThreadHandle(worker->own);
    worker->closed = true;
    return 0;
}

TEST(Thread, ThreadMayCloseItsOwnHandle)
{
    SelfClosing worker;
    worker.own = platform::CreateThreadSuspended(CloseOwnHandle, &worker);
    ASSERT_NE(worker.own, nullptr);
    // Taken before Resume, since once the gate opens the worker closes worker.own and only this
    // handle is left to wait on.
    platform::HTHREAD waiter = platform::DuplicateThreadHandle(worker.own);
    ASSERT_TRUE(platform::ResumeThread(worker.own));
    EXPECT_FALSE(platform::IsThreadEnded(waiter));
    worker.gate.Open();
    WaitThreadPumping(waiter, 10);
    platform::CloseThreadHandle(waiter);
    EXPECT_TRUE(worker.closed);
}

TEST(Thread, NullHandlesAreRefused)
{
    EXPECT_EQ(platform::CreateThreadSuspended(nullptr, nullptr), nullptr);
    EXPECT_FALSE(platform::ResumeThread(nullptr));
    EXPECT_EQ(platform::DuplicateThreadHandle(nullptr), nullptr);
    EXPECT_TRUE(platform::IsThreadEnded(nullptr));
    platform::CloseThreadHandle(nullptr);
}

TEST(Thread, EndWatcherRunsOnTheEndingThreadOnce)
{
    Gate gate;
    std::thread::id caller;
    int calls = 0;
    TestThread thread([&] { gate.Wait(); });
    const auto id = platform::AddEndWatcher(thread.handle(), [&] {
        caller = std::this_thread::get_id();
        ++calls;
    });
    const auto removed = platform::AddEndWatcher(thread.handle(), [&] { calls += 100; });
    // Removed before the thread ends, so its +100 never counts.
    platform::RemoveEndWatcher(thread.handle(), removed);
    gate.Open();
    thread.Wait();
    // Removed after the end, which has already run the watcher once.
    platform::RemoveEndWatcher(thread.handle(), id);
    EXPECT_EQ(calls, 1);
    // The watcher ran away from the test's thread, on the one that ended.
    EXPECT_NE(caller, std::this_thread::get_id());
}

TEST(Thread, EndWatcherOfAnEndedThreadRunsAtOnce)
{
    TestThread thread([] {});
    thread.Wait();
    int calls = 0;
    // The thread has ended, so AddEndWatcher calls the function before it returns; removing it
    // afterwards adds no call.
    const auto id = platform::AddEndWatcher(thread.handle(), [&] { ++calls; });
    EXPECT_EQ(calls, 1);
    platform::RemoveEndWatcher(thread.handle(), id);
    EXPECT_EQ(calls, 1);
}

}  // namespace
