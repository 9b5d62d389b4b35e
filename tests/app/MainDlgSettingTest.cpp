// The Setting command and the administrator's password request from the window.
#include "tests/app/WindowFixture.h"

#include "dialogs/PortSettingDlg.h"
#include "platform/Clock.h"
#include "resources/ResourceIds.h"
#include "skin/PercentProgressBar.h"
#include "skin/SkinButton.h"
#include "skin/TransparentStatic.h"

#include <QApplication>
#include <QComboBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

namespace {

using MainWindowSetting = WindowTest;

// Once the Port Setting dialog is up, `drive` works its controls.
void WhenPortSettingOpens(const std::function<void(CPortSettingDlg&)>& drive)
{
    // QTimer::singleShot with 0 ms queues the driver to run later from the event loop. The click
    // that follows opens the dialog modally, and the driver runs inside that dialog's loop. So
    // this must be armed before the click.
    QTimer::singleShot(0, [drive] {
        CPortSettingDlg* dialog = nullptr;
        // Polls for up to 5000 ms until the active modal widget is a CPortSettingDlg. If no such
        // dialog appears, dialog stays null and this expectation fails.
        EXPECT_TRUE(QTest::qWaitFor([&] {
            dialog = qobject_cast<CPortSettingDlg*>(QApplication::activeModalWidget());
            return dialog != nullptr;
        }, 5000));
        // Skips the driver when no dialog appeared, so the test fails through the expectation
        // above instead of through a null reference.
        if (dialog != nullptr)
            drive(*dialog);
    });
}

// Selects the row whose text matches in the combo box with the object name list. It then emits
// activated itself, because setCurrentIndex alone changes the index without emitting activated,
// the signal a user's pick would send.
void Pick(CPortSettingDlg& dialog, const char* list, const char* text)
{
    auto* combo = dialog.findChild<QComboBox*>(list);
    const int row = combo->findText(text);
    combo->setCurrentIndex(row);
    emit combo->activated(row);
}

void PressOk(CPortSettingDlg& dialog)
{
    // Closes the dialog through the button named IDOK, the path by which the tests below take the
    // picks over to the window.
    dialog.findChild<QPushButton*>("IDOK")->click();
}

TEST_F(MainWindowSetting, ProtocolChangeKeepsTheFileModeChangeClearsIt)
{
    Open();
    // Account 2 is the value the right password grants in RightPasswordGrantsAdministrator below.
    window->m_nAccount = 2;
    window->m_strFilePath = "/d/image.wcs";
    window->ShowFilePath(window->m_strFilePath);
    WhenPortSettingOpens([](CPortSettingDlg& d) {
        Pick(d, "IDC_PROTOCOL", "X-Modem");
        PressOk(d);
    });
    // The click runs the dialog modally, and the queued driver picks X-Modem and presses OK inside
    // it. So the expectations below see the result.
    Click(window->m_settingButton);
    // X-Modem is stored as protocol 1, and the protocol change leaves the chosen file path as it
    // was.
    EXPECT_EQ(window->m_nProtocol, 1);
    EXPECT_EQ(window->m_strFilePath, "/d/image.wcs");
    EXPECT_EQ(StatusText(), "Ver 2.09-5EEE-RAX ( 2008.04.22. )");

    // Unlike the protocol, a mode change clears the file path and the path line, and relabels both
    // the transfer button and the title to UpLoad.
    WhenPortSettingOpens([](CPortSettingDlg& d) {
        Pick(d, "IDC_MODE", "UpLoad");
        PressOk(d);
    });
    Click(window->m_settingButton);
    EXPECT_EQ(window->m_nMode, 1);
    EXPECT_EQ(window->m_strFilePath, "");
    EXPECT_EQ(window->m_pathLine->text(), "");
    EXPECT_EQ(window->m_downUpLoadButton->text(), "UpLoad");
    EXPECT_EQ(window->windowTitle(), "Vizedo(UpLoad)");
}

// The Port Setting dialog belongs to the window; its firmware Open starts in the choosers'
// folder and moves it, even when the dialog is then cancelled.
TEST_F(MainWindowSetting, PortSettingOpensOverTheWindowAndItsOpenMovesTheFolder)
{
    Open();
    window->m_nAccount = 2;
    window->m_nModel = 0;
    window->m_strLastFolder = "/d/first";
    modal.fileAnswer = "/d/images/app.bin";
    // Captured by reference, which is sound because the driver runs inside Click's modal loop
    // while this frame is still alive.
    QWidget* parent = nullptr;
    WhenPortSettingOpens([&parent](CPortSettingDlg& d) {
        parent = d.parentWidget();
        // The firmware Open runs the scripted file chooser, which is checked below for its start
        // folder. reject() then cancels the whole dialog.
        d.findChild<QPushButton*>("IDC_OPEN")->click();
        d.reject();
    });
    Click(window->m_settingButton);
    EXPECT_EQ(parent, window.get());
    EXPECT_EQ(modal.fileStarts, std::vector<QString>{"/d/first"});
    // The folder becomes the directory of the chosen file, so "/d/images/app.bin" gives
    // "/d/images". It is kept even though the dialog was cancelled.
    EXPECT_EQ(window->m_strLastFolder, "/d/images");
}

TEST_F(MainWindowSetting, CancelChangesNothing)
{
    Open();
    window->m_strFilePath = "/d/image.wcs";
    WhenPortSettingOpens([](CPortSettingDlg& d) {
        Pick(d, "IDC_MODE", "UpLoad");
        Pick(d, "IDC_SKIN", "Red");
        // Both picks are made before Cancel, so the checks below show that neither UpLoad nor Red
        // reaches the window.
        d.findChild<QPushButton*>("IDCANCEL")->click();
    });
    Click(window->m_settingButton);
    // Mode 0 and skin 2 are the start values without stored preferences, unchanged by the
    // cancelled picks.
    EXPECT_EQ(window->m_nMode, 0);
    EXPECT_EQ(window->m_nSkin, 2);
    EXPECT_EQ(window->m_strFilePath, "/d/image.wcs");
}

TEST_F(MainWindowSetting, OkToAnAbsentPortShowsTheClosedPortInTheStatusLine)
{
    Open();
    WhenPortSettingOpens([](CPortSettingDlg& d) {
        Pick(d, "IDC_PORT", "COM7");
        PressOk(d);
    });
    Click(window->m_settingButton);
    // Only the prefix is checked, because the text in parentheses after it carries the reason.
    EXPECT_TRUE(StatusText().startsWith("Disconnect !!!")) << StatusText().toStdString();
}

TEST_F(MainWindowSetting, RightPasswordGrantsAdministrator)
{
    Open();
    modal.passwordResult = IDOK;
    bool statusTimerDuringDialog = true;
    // insideBox runs while the password box is up. It records whether TIMER_STATUS was running at
    // that moment.
    modal.insideBox = [&] { statusTimerDuringDialog = window->Timers().IsRunning(TIMER_STATUS); };
    // Home on the Setting button asks for the password. The second press arrives while the first
    // is still pending, and passwordRuns must stay at 1.
    QTest::keyClick(window->m_settingButton, Qt::Key_Home);
    QTest::keyClick(window->m_settingButton, Qt::Key_Home);   // twice quickly: one dialog
    EXPECT_TRUE(RunUntil([&] { return window->m_bPasswordPending == 0 && modal.passwordRuns > 0; }));
    // A further 300 ms lets a late second box, if one had been queued, be counted before the
    // check.
    QTest::qWait(300);
    EXPECT_EQ(modal.passwordRuns, 1);
    EXPECT_FALSE(statusTimerDuringDialog) << "no status refresh while the password is asked";
    // The status timer is stopped only for the time of the box and must run again after it.
    EXPECT_TRUE(window->Timers().IsRunning(TIMER_STATUS));
    EXPECT_EQ(window->m_nAccount, 2);
    EXPECT_EQ(StatusText(), "Ver 2.09-5EEE-RAY ( 2008.04.22. )");
}

// Closing the Password dialog without the password (Escape, its close box) grants nothing.
TEST_F(MainWindowSetting, CancelledPasswordGrantsNothing)
{
    Open();
    modal.passwordResult = IDCANCEL;
    // Home sent to the window itself, not to a button, also opens the password box.
    QTest::keyClick(window.get(), Qt::Key_Home);
    EXPECT_TRUE(RunUntil([&] { return window->m_bPasswordPending == 0 && modal.passwordRuns > 0; }));
    EXPECT_EQ(window->m_nAccount, 0);
    EXPECT_EQ(StatusText(), "Ver 2.09-5EEE-RUY ( 2008.04.22. )");
    // A later Home asks again.
    QTest::keyClick(window.get(), Qt::Key_Home);
    // The pending flag is cleared after a cancel, so a second Home opens a second box.
    EXPECT_TRUE(RunUntil([&] { return modal.passwordRuns == 2 && window->m_bPasswordPending == 0; }));
}

}  // namespace
