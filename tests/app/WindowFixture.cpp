#include "tests/app/WindowFixture.h"

#include "platform/Clock.h"
#include "serial/CommSession.h"
#include "skin/TransparentStatic.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QPushButton>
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
    QElapsedTimer guard;
    guard.start();
    while (!done()) {
        if (guard.elapsed() > kHangGuardMs) {
            ADD_FAILURE() << "hang guard: the condition never came true";
            return false;
        }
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

bool WindowTest::TransferOver() const
{
    CCommSession* session = window->Session();
    return window->m_nTransferState != 1 && window->m_nTransferState != 2 &&
           session->m_hDownloadThread.load() == nullptr &&
           session->m_hUploadThread.load() == nullptr && session->m_hRecvThread.load() != nullptr;
}

void WindowTest::RunTransfer(const std::function<void(Box&)>& script)
{
    Click(window->m_downUpLoadButton);
    std::atomic<bool> boxDone{false};
    std::thread box([&] {
        Box peer(pty, cancelRequested);
        script(peer);
        boxDone = true;
    });
    bool cancelled = false;
    RunUntil([&] {
        if (cancelRequested && !cancelled && window->m_cancelButton->isVisible()) {
            cancelled = true;
            Click(window->m_cancelButton);
        }
        return boxDone && TransferOver();
    });
    box.join();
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
        if (child->property("controlId").toInt() == id)
            return child;
    }
    return nullptr;
}
