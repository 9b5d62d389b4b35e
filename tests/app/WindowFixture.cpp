/*
 * Test fixture that drives the main window while a script plays the box on the pty. The
 * constructor maps COM1 to the pty's slave path, and Open builds the window with the scripted
 * modal seam. RunTransfer clicks DownLoad/UpLoad and runs the box script on its own thread.
 * Meanwhile the test thread pumps events until both the script and the worker thread have ended.
 */
#include "tests/app/WindowFixture.h"

#include "platform/Clock.h"
#include "platform/Thread.h"
#include "serial/CommSession.h"
#include "skin/PercentProgressBar.h"
#include "skin/SkinButton.h"
#include "skin/TransparentStatic.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTest>
#include <QVariant>

#include <thread>

namespace {

constexpr int kHangGuardMs = 30000;

}  // namespace

WindowTest::WindowTest()
{
    home.MapCom(1, pty.slavePath());
}

WindowTest::~WindowTest()
{
    // Destroys the window while home, pty and modal still exist, and before the clock speed goes
    // back to 1.
    window.reset();
    platform::SetClockSpeed(1);
}

void WindowTest::Open()
{
    window = std::make_unique<CMainDlg>(modal);
    window->OnInitDialog();
    window->show();
}

bool WindowTest::RunUntil(const std::function<bool()>& done)
{
    return RunEventsUntil(done, kHangGuardMs);
}

bool RunEventsUntil(const std::function<bool()>& done, int guardMs)
{
    QElapsedTimer guard;
    guard.start();
    while (!done()) {
        if (guard.elapsed() > guardMs) {
            ADD_FAILURE() << "hang guard: the condition never came true";
            return false;
        }
        // Handles pending events for at most 10 ms between checks of done.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}

void WindowTest::Click(QWidget* control)
{
    ASSERT_TRUE(control->isVisible());
    ASSERT_TRUE(control->isEnabled());
    QTest::mouseClick(control, Qt::LeftButton);
}

void WindowTest::RunTransfer(const std::function<void(Box&)>& script)
{
    Click(window->m_downUpLoadButton);
    CCommSession* session = window->Session();
    // The worker's handle is open until its result has been handled here.
    platform::HTHREAD worker = platform::DuplicateThreadHandle(
        window->m_nMode == 0 ? session->m_hDownloadThread.load() : session->m_hUploadThread.load());
    ASSERT_NE(worker, nullptr) << "the transfer did not start";
    statusWhileRunning = StatusText();
    std::atomic<bool> boxDone{false};
    // Captures locals by reference, so it is joined before they go out of scope.
    std::thread box([&] {
        Box peer(pty, cancelRequested);
        script(peer);
        boxDone = true;
    });
    bool cancelled = false;
    RunUntil([&] {
        // The cancelled flag keeps Cancel to a single click, however many more passes the loop
        // makes.
        if (cancelRequested && !cancelled && window->m_cancelButton->isVisible()) {
            cancelled = true;
            Click(window->m_cancelButton);
        }
        // Ends only when the box script has returned and the worker thread has ended.
        return boxDone && platform::IsThreadEnded(worker);
    });
    box.join();
    platform::CloseThreadHandle(worker);
    EXPECT_NE(window->m_nTransferState, 1);
    EXPECT_NE(window->m_nTransferState, 2);
}

std::string WindowTest::MakeFile(const std::string& name, const Bytes& content) const
{
    const std::string path = home.Path(name);
    home.WriteFile(name, std::string(content.begin(), content.end()));
    return path;
}

QString WindowTest::StatusText() const
{
    return window->m_statusLine->text();
}

QWidget* Control(QWidget* window, int id)
{
    for (QWidget* child : window->findChildren<QWidget*>()) {
        // A widget without controlId reads as 0, so id 0 matches the first such child.
        if (child->property("controlId").toInt() == id)
            return child;
    }
    return nullptr;
}
