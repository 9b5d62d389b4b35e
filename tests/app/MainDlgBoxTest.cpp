// The window against vizedo-box as a program: a box that dies in the middle of a transfer,
// a line that comes back, and Cancel followed at once by the same transfer.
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
#include <filesystem>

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

struct CancelUploadCase {
    const char* name;
    int protocol;
    const char* boxProtocol;
};

class WindowCancelAgainstBox : public WindowAgainstBox,
                               public testing::WithParamInterface<CancelUploadCase> {};

// Cancel tells the box, which ends its side: UpLoad pressed again at once gets the whole dump
// (it used to fail with "No Send Data" while the box went on sending the cancelled one).
TEST_P(WindowCancelAgainstBox, UploadAgainAtOnceSucceeds)
{
    const CancelUploadCase& c = GetParam();
    ASSERT_TRUE(rig.StartBox({"--baud", "57600", "--sample-size", "30000", "--send-protocol",
                              c.boxProtocol}));
    const std::string folder = rig.Folder("in");
    window = std::make_unique<CMainDlg>(modal);
    window->m_nMode = 1;
    window->m_nProtocol = c.protocol;
    window->OnInitDialog();
    window->show();
    modal.fileAnswer = QString::fromStdString(folder + "/dump.bin");
    modal.folderResult = 1;
    modal.folderAnswer = QString::fromStdString(folder);
    QTest::mouseClick(window->m_downUpLoadButton, Qt::LeftButton);
    ASSERT_EQ(window->m_nTransferState, 2);
    ASSERT_TRUE(RunUntil([&] { return window->m_progress->value() >= 10; }));
    QTest::mouseClick(window->m_cancelButton, Qt::LeftButton);
    ASSERT_TRUE(RunUntil([&] { return Idle(); }));
    EXPECT_TRUE(std::filesystem::is_empty(folder)) << "the cancelled upload left its file";
    // A block in flight when the stop came may fail as a block does.
    for (const ScriptedModalUi::Box& shown : modal.boxes)
        EXPECT_EQ(shown.text, "No Send Data");

    modal.boxes.clear();
    QTest::mouseClick(window->m_downUpLoadButton, Qt::LeftButton);
    ASSERT_TRUE(RunUntil([&] { return Idle() && !modal.boxes.empty(); }));
    EXPECT_EQ(modal.boxes, (std::vector<ScriptedModalUi::Box>{{"Upload Success", "Success"}}));
    const std::vector<BoxReport> reports = rig.AwaitReports(2);
    ASSERT_EQ(reports.size(), 2u);
    EXPECT_EQ(reports[0].result, "cancelled");
    EXPECT_EQ(reports[1].result, "ok");
    // A Y-Modem upload takes its name with the worker's very last message.
    const std::string kept = folder + (c.protocol == 2 ? "/sample.bin" : "/dump.bin");
    ASSERT_TRUE(RunUntil([&] { return std::filesystem::exists(kept); }));
    EXPECT_EQ(ReadWholeFile(kept).size(), c.protocol == 2 ? 30000u : 30080u);
}

INSTANTIATE_TEST_SUITE_P(Protocols, WindowCancelAgainstBox,
                         testing::Values(CancelUploadCase{"Xmodem", 1, "xmodem"},
                                         CancelUploadCase{"Ymodem", 2, "ymodem"}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
