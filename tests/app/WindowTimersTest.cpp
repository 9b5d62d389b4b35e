#include "app/WindowTimers.h"
#include "platform/Clock.h"
#include "platform/Messaging.h"
#include "tests/messaging/TestThread.h"

#include <QCoreApplication>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <QWidget>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

namespace {

// The GUI thread's WaitThread loop, as the session runs it.
void WaitFor(platform::HTHREAD thread)
{
    const platform::ThreadWaitScope waiting;
    while (!platform::WaitThreadStep(thread, 10))
        platform::PumpMessages();
}

// A worker that ends by itself after `ms` of real time.
class TimedWorker {
public:
    explicit TimedWorker(int ms)
        : m_thread([ms] { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); })
    {
    }
    platform::HTHREAD handle() const { return m_thread.handle(); }

private:
    TestThread m_thread;
};

TEST(WaitLoop, RepaintsButFiresNoTimer)
{
    int ticks = 0;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] { ++ticks; });
    timer.start(2);
    QWidget widget;
    widget.show();
    int paints = 0;
    struct PaintCounter : QObject {
        int* paints;
        bool eventFilter(QObject*, QEvent* event) override
        {
            *paints += event->type() == QEvent::Paint;
            return false;
        }
    } counter;
    counter.paints = &paints;
    widget.installEventFilter(&counter);
    QTest::qWait(20);
    ticks = 0;
    paints = 0;
    TimedWorker worker(150);
    widget.update();
    WaitFor(worker.handle());
    EXPECT_EQ(ticks, 0) << "a timer fired inside the wait";
    EXPECT_GT(paints, 0) << "the window did not repaint during the wait";
    EXPECT_TRUE(QTest::qWaitFor([&] { return ticks > 0; }, 5000)) << "timers run after the wait";
}

TEST(WindowTimers, TicksInsideAWaitAreHeldAndDeliveredOnceAfterIt)
{
    std::vector<bool> firedWhileWaiting;
    CWindowTimers timers([&](int id) {
        EXPECT_EQ(id, 1);
        firedWhileWaiting.push_back(platform::IsWaitingForThread());
    });
    timers.SetTimer(1, 2);
    {
        const platform::ThreadWaitScope waiting;
        // A nested event loop inside the wait, as a result box opened by a worker's message
        // runs one: the timer falls due many times here.
        QTest::qWait(60);
        EXPECT_TRUE(firedWhileWaiting.empty());
    }
    timers.SetTimer(1, 100000);   // running, but far from due: only the held tick can come
    ASSERT_TRUE(QTest::qWaitFor([&] { return !firedWhileWaiting.empty(); }, 5000));
    QTest::qWait(20);
    EXPECT_EQ(firedWhileWaiting, std::vector<bool>{false}) << "held ticks count once";
}

TEST(WindowTimers, KilledTimerIsNotDeliveredAfterTheWait)
{
    int fired = 0;
    CWindowTimers timers([&](int) { ++fired; });
    timers.SetTimer(2, 1);
    {
        const platform::ThreadWaitScope waiting;
        QTest::qWait(30);   // a nested event loop inside the wait: ticks are held
        EXPECT_EQ(fired, 0);
        timers.KillTimer(2);
    }
    QTest::qWait(30);
    EXPECT_EQ(fired, 0);
    EXPECT_FALSE(timers.IsRunning(2));
}

TEST(WindowTimers, IntervalsFollowThePlatformClock)
{
    platform::SetClockSpeed(1000);
    int fired = 0;
    CWindowTimers timers([&](int) { ++fired; });
    timers.SetTimer(1, 5000);   // 5 ms at this speed
    EXPECT_TRUE(QTest::qWaitFor([&] { return fired >= 3; }, 2000));
    platform::SetClockSpeed(1);
}

}  // namespace
