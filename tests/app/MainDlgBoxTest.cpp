// The window against vizedo-box as a program: a box that dies in the middle of a transfer,
// and a line that comes back.
#include "app/MainDlg.h"
#include "platform/File.h"
#include "serial/CommSession.h"
#include "skin/PercentProgressBar.h"
#include "skin/SkinButton.h"
#include "skin/TransparentStatic.h"
#include "tests/app/ScriptedModalUi.h"
#include "tests/app/WindowFixture.h"
#include "tests/box/BoxRig.h"

#include <QProgressBar>
#include <QPushButton>
#include <QTest>

#include <csignal>

namespace {

constexpr int kGuardMs = 60000;

class WindowAgainstBox : public testing::Test {
protected:
    static bool RunUntil(const std::function<bool()>& done) { return RunEventsUntil(done, kGuardMs); }
    bool Idle() const
    {
        CCommSession* s = window->Session();
        return window->m_nTransferState != 1 && window->m_nTransferState != 2 &&
               s->m_hDownloadThread.load() == nullptr && s->m_hUploadThread.load() == nullptr;
    }
    void Refresh() { window->OnTimer(TIMER_STATUS); }
    QString Status() const { return window->m_statusLine->text(); }

    BoxRig rig;
    ScriptedModalUi modal;
    std::unique_ptr<CMainDlg> window;
};

TEST_F(WindowAgainstBox, BoxKilledMidTransferFailsTheTransferAndTheLineComesBack)
{
    const std::string image = rig.Folder("files") + "/image.wcs";
    WriteWholeFile(image, std::string(60000, 'v'));
    ASSERT_TRUE(rig.StartBox({"--delay", "20"}));   // about a second for the whole file
    window = std::make_unique<CMainDlg>(modal);
    window->OnInitDialog();
    window->show();
    modal.fileAnswer = QString::fromStdString(image);
    QTest::mouseClick(window->m_downUpLoadButton, Qt::LeftButton);
    ASSERT_EQ(window->m_nTransferState, 1);
    ASSERT_TRUE(RunUntil([&] { return window->m_progress->value() >= 10; }));
    rig.box().Signal(SIGKILL);
    ASSERT_TRUE(RunUntil([&] { return Idle(); }));
    ASSERT_EQ(modal.boxes.size(), 1u);
    EXPECT_EQ(modal.boxes[0].caption, "Error") << modal.boxes[0].text.toStdString();
    EXPECT_FALSE(window->Session()->m_pPort->m_bOpen) << "the port is marked closed";
    Refresh();
    EXPECT_TRUE(Status().startsWith("Disconnect !!!")) << Status().toStdString();
    EXPECT_FALSE(window->m_statusLine->toolTip().isEmpty());

    // The box is back (a new line under the same COM number): the next refresh reconnects.
    ASSERT_TRUE(rig.StartBox({}));
    Refresh();
    EXPECT_TRUE(window->Session()->m_pPort->m_bOpen);
    Refresh();
    EXPECT_EQ(Status(), "Ver 2.09-5EEE-RUY ( 2008.04.22. )");
    modal.boxes.clear();
    QTest::mouseClick(window->m_downUpLoadButton, Qt::LeftButton);
    ASSERT_TRUE(RunUntil([&] { return Idle() && !modal.boxes.empty(); }));
    EXPECT_EQ(modal.boxes[0].text, "Download Success!!");
    const std::vector<BoxReport> reports = rig.AwaitReports(1);
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(ReadWholeFile(rig.Store() + "/image.wcs"), std::string(60000, 'v'));
}

}  // namespace
