/*
 * Checks that messages sent with platform::SendMessage from worker threads are handled on the GUI
 * thread while that thread waits in one of three ways: in the WaitThread loop, inside a modal
 * QMessageBox opened by another message, or in a plain QEventLoop. Each test gives a
 * QtMessageTarget a handler that counts calls and notes any made off the GUI thread. It then
 * starts one or two TestThreads that send, and waits on the GUI thread. The fixture's
 * QtMessagePump lives for the whole test, and a watchdog bounds each wait, so a hang fails an
 * assertion instead of stalling the run.
 */
#include "platform/Clock.h"
#include "platform/Messaging.h"
#include "platform/qt/QtMessagePump.h"
#include "platform/qt/QtMessageTarget.h"
#include "tests/messaging/TestThread.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QMessageBox>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

#include <atomic>

namespace {

// Message codes the handlers tell apart; the tests rely only on the four being different.
constexpr UINT UM_COUNT = 0x503;
constexpr UINT UM_OPEN_BOX = 0x502;
constexpr UINT UM_CLOSE_BOX = 0x506;
constexpr UINT UM_QUIT = 0x507;
// Far beyond any healthy run: only a hang reaches it.
constexpr int kWatchdogMs = 30000;

// Handlers call this to count any call that ran on another thread; it needs the QApplication to
// exist.
bool OnGuiThread()
{
    return QThread::currentThread() == QApplication::instance()->thread();
}

// The session's WaitThread loop on the GUI thread, given up (as a failure) by its watchdog.
bool WaitThreadOrGiveUp(platform::HTHREAD thread)
{
    // Each step waits up to 10 ms for the thread, then pumps pending messages so a worker blocked
    // in SendMessage gets its answer; without the pump such a worker would never end and only the
    // watchdog would stop the loop.
    QElapsedTimer watchdog;
    watchdog.start();
    while (!platform::WaitThreadStep(thread, 10)) {
        platform::PumpMessages();
        if (watchdog.elapsed() > kWatchdogMs)
            return false;
    }
    return true;
}

class QtMessaging : public testing::Test {
protected:
    QtMessagePump m_pump;
};

// The worker ends only after a GUI timer has fired: the wait must run Qt events as well.
TEST_F(QtMessaging, WaitThreadLoopHandlesMessagesAndQtEvents)
{
    constexpr LPARAM kMessages = 200;
    LPARAM handled = 0;
    int offGuiThread = 0;
    // The counters are plain ints because every call is meant to run on the GUI thread, which the
    // test checks. Returning l lets the worker compare each reply with what it sent, e.g. message
    // 7 must answer 7.
    QtMessageTarget target([&](UINT, WPARAM, LPARAM l) -> LRESULT {
        offGuiThread += !OnGuiThread();
        ++handled;
        return l;
    });
    std::atomic<bool> timerFired{false};
    // A zero-delay timer is a Qt event, not a message: the worker waits for it, so the wait ends
    // only if the loop runs Qt events too.
    QTimer::singleShot(0, [&] { timerFired = true; });
    std::atomic<LPARAM> answered{0};
    TestThread worker([&] {
        for (LPARAM i = 1; i <= kMessages; ++i)
            answered += platform::SendMessage(&target, UM_COUNT, 0, i) == i;
        while (!timerFired)
            platform::Sleep(1);
    });
    const bool ended = WaitThreadOrGiveUp(worker.handle());
    timerFired = true;   // releases the worker after a failed wait
    ASSERT_TRUE(ended) << "watchdog: the WaitThread loop hung";
    EXPECT_EQ(handled, kMessages);
    EXPECT_EQ(answered, kMessages);
    EXPECT_EQ(offGuiThread, 0);
}

// Worker A's message opens a modal box; worker B, started from inside it, sends while the box
// is open and closes it with its last message. A stays blocked until then.
TEST_F(QtMessaging, ModalBoxInsideAMessageKeepsHandlingOtherSenders)
{
    constexpr WPARAM kCounts = 50;
    WPARAM counted = 0;
    WPARAM countedWhileModal = 0;
    WPARAM countedAtClose = 0;
    bool watchdogFired = false;
    std::atomic<bool> aReturned{false};
    bool aReturnedDuringBox = false;
    QMessageBox* openBox = nullptr;
    TestThread* second = nullptr;
    QtMessageTarget target([&](UINT msg, WPARAM, LPARAM) -> LRESULT {
        switch (msg) {
        case UM_OPEN_BOX: {
            QMessageBox box(QMessageBox::NoIcon, "Error", "Transfer failed", QMessageBox::Ok);
            openBox = &box;
            QTimer::singleShot(kWatchdogMs, &box, [&] {
                watchdogFired = true;
                box.done(QMessageBox::Ok);
            });
            // B was created suspended, so its sends start only now, just before exec; second is
            // already set because A, whose message leads here, starts after it.
            second->Resume();
            box.exec();
            openBox = nullptr;
            countedAtClose = counted;
            return 1;
        }
        case UM_COUNT:
            ++counted;
            // The `&& openBox` keeps the null-equals-null case from counting when neither a box
            // nor a modal widget exists.
            countedWhileModal += QApplication::activeModalWidget() == openBox && openBox;
            aReturnedDuringBox |= aReturned.load();
            return 0;
        case UM_CLOSE_BOX:
            if (openBox != nullptr)
                openBox->done(QMessageBox::Ok);
            return 0;
        default:
            return 0;
        }
    });
    TestThread b(
        [&] {
            for (WPARAM i = 0; i < kCounts; ++i)
                platform::SendMessage(&target, UM_COUNT, i, 0);
            platform::SendMessage(&target, UM_CLOSE_BOX, 0, 0);
        },
        TestThread::Start::Suspended);
    second = &b;
    LRESULT aResult = 0;
    TestThread a([&] {
        aResult = platform::SendMessage(&target, UM_OPEN_BOX, 0, 0);
        aReturned = true;
    });
    // While waiting for A, the pump delivers UM_OPEN_BOX and its handler runs the box's nested
    // loop, where B's messages are handled; A ends after B's last message closes the box.
    ASSERT_TRUE(WaitThreadOrGiveUp(a.handle()));
    ASSERT_TRUE(WaitThreadOrGiveUp(b.handle()));
    EXPECT_FALSE(watchdogFired);
    EXPECT_EQ(aResult, 1);
    EXPECT_EQ(counted, kCounts);
    EXPECT_EQ(countedWhileModal, kCounts);
    EXPECT_EQ(countedAtClose, kCounts);
    EXPECT_FALSE(aReturnedDuringBox);
}

TEST_F(QtMessaging, EventLoopHandlesMessages)
{
    constexpr LPARAM kMessages = 200;
    QEventLoop loop;
    LPARAM handled = 0;
    int offGuiThread = 0;
    QtMessageTarget target([&](UINT msg, WPARAM, LPARAM) -> LRESULT {
        offGuiThread += !OnGuiThread();
        if (msg == UM_QUIT)
            loop.quit();
        else
            ++handled;
        return 0;
    });
    TestThread worker([&] {
        for (LPARAM i = 0; i < kMessages; ++i)
            platform::SendMessage(&target, UM_COUNT, 0, i);
        platform::SendMessage(&target, UM_QUIT, 0, 0);
    });
    bool watchdogFired = false;
    // Parented to the loop, the watchdog timer goes with it; on a hang it quits the loop and the
    // assertion below fails.
    QTimer::singleShot(kWatchdogMs, &loop, [&] {
        watchdogFired = true;
        loop.quit();
    });
    loop.exec();
    ASSERT_FALSE(watchdogFired) << "watchdog: the event loop handled no messages";
    EXPECT_EQ(handled, kMessages);
    EXPECT_EQ(offGuiThread, 0);
}

}  // namespace
