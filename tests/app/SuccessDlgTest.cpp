/*
 * Tests the success dialog's countdown: SuccessWaitSeconds maps a file size to a number of
 * seconds, and CSuccessDlg counts that many ticks on its own timer, showing a percentage and
 * enabling OK only at the end. The tests raise the platform clock speed so a long count finishes
 * quickly, and drive a running dialog through exec with single-shot timers that press keys once
 * the loop has started. The fixture puts the clock back to speed 1 after each test.
 */
#include "dialogs/SuccessDlg.h"
#include "dialogs/SuccessWait.h"
#include "platform/Clock.h"
#include "resources/ResourceIds.h"
#include "skin/TransparentStatic.h"
#include "tests/support/TestHome.h"

#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(SuccessWait, KnownImagesFirstThenTheLongRange)
{
    // Listed sizes get their own wait, and 17761537, one past a listed size, falls back to 40.
    // Sizes from 524288 to 1572864 inclusive get 100, and everything else, 0 and the largest DWORD
    // included, gets 40.
    const std::pair<DWORD, int> cases[] = {
        {2162816, 52}, {2228352, 62}, {2556032, 65}, {2617472, 75}, {17696000, 42},
        {17761536, 52}, {17761537, 40}, {524287, 40}, {524288, 100}, {1000000, 100},
        {1572864, 100}, {1572865, 40}, {0, 40}, {0xFFFFFFFF, 40},
    };
    for (const auto& [size, seconds] : cases)
        EXPECT_EQ(SuccessWaitSeconds(size), seconds) << size;
}

class SuccessDialog : public testing::Test {
protected:
    // Reset in the destructor so a sped-up clock never carries into the next test, even when an
    // assertion ends a test early.
    ~SuccessDialog() override { platform::SetClockSpeed(1); }

    std::unique_ptr<CSuccessDlg> Make(std::size_t size)
    {
        // The file's size picks the wait: 100 bytes falls back to 40 ticks and 2617472 bytes to
        // 75, as the tests below expect.
        home.WriteFile("image.bin", std::string(size, 'x'));
        return std::make_unique<CSuccessDlg>(nullptr, QString::fromStdString(home.Path("image.bin")));
    }
    static QPushButton* Ok(CSuccessDlg& dialog) { return dialog.findChild<QPushButton*>("IDOK"); }
    static QString Percent(CSuccessDlg& dialog)
    {
        return dialog.findChild<CTransparentStatic*>("IDC_SUCCESS_PERCENT")->text();
    }
    // Runs the dialog's own timer until OK is enabled; returns every percentage shown.
    static std::vector<QString> CountToTheEnd(CSuccessDlg& dialog)
    {
        std::vector<QString> shown;
        auto* label = dialog.findChild<CTransparentStatic*>("IDC_SUCCESS_PERCENT");
        QString last = label->text();
        while (!Ok(dialog)->isEnabled()) {
            // The 5-second timeout ends the loop, so a stuck count fails the size checks below
            // instead of hanging.
            if (!QTest::qWaitFor([&] { return label->text() != last || Ok(dialog)->isEnabled(); }, 5000))
                break;
            last = label->text();
            shown.push_back(last);
        }
        return shown;
    }

    TestHome home;
};

TEST_F(SuccessDialog, CountsOncePerTickAndEnablesOkAtTheEnd)
{
    platform::SetClockSpeed(200);
    auto dialog = Make(100);   // 40 seconds
    EXPECT_EQ(dialog->windowTitle(), "Success");
    EXPECT_FALSE(Ok(*dialog)->isEnabled());
    EXPECT_EQ(Percent(*dialog), "0 %");
    EXPECT_EQ(dialog->TicksTotal(), 40);
    const std::vector<QString> shown = CountToTheEnd(*dialog);
    // Each of the 40 ticks adds 2.5 percent: tick 1 is 2.5 and shows 3, tick 3 is 7.5 and shows 8,
    // and tick 39 is 97.5 and shows 98.
    ASSERT_EQ(shown.size(), 40u);
    EXPECT_EQ(shown[0], "3 %");
    EXPECT_EQ(shown[1], "5 %");
    EXPECT_EQ(shown[2], "8 %");
    EXPECT_EQ(shown[38], "98 %");
    EXPECT_EQ(shown[39], "100 %");
    EXPECT_TRUE(Ok(*dialog)->isEnabled());
    // The count is over: no tick changes anything any more.
    QTest::qWait(50);
    EXPECT_EQ(dialog->TicksLeft(), 0);
}

TEST_F(SuccessDialog, MissingFileShowsFullAfterTheFirstTick)
{
    platform::SetClockSpeed(100);
    CSuccessDlg dialog(nullptr, QString::fromStdString(home.Path("gone.bin")));
    // A missing file gives no ticks, yet one tick still runs and shows 100 % before OK is enabled.
    EXPECT_EQ(dialog.TicksTotal(), 0);
    const std::vector<QString> shown = CountToTheEnd(dialog);
    EXPECT_EQ(shown, std::vector<QString>{"100 %"});
}

TEST_F(SuccessDialog, EnterDoesNothingDuringTheCountAndEscapeClosesAtOnce)
{
    platform::SetClockSpeed(1);
    auto dialog = Make(2617472);
    EXPECT_EQ(dialog->TicksTotal(), 75);
    bool enterClosed = true;
    QTimer::singleShot(0, [&] {
        // At clock speed 1 the 75-tick count is still running, so OK is disabled and Enter must
        // leave the dialog open; Escape then rejects it.
        QTest::keyClick(dialog.get(), Qt::Key_Return);
        enterClosed = !dialog->isVisible();
        QTest::keyClick(dialog.get(), Qt::Key_Escape);
    });
    QTimer::singleShot(10000, [&] { dialog->done(99); });   // hang guard
    EXPECT_EQ(dialog->exec(), QDialog::Rejected);
    EXPECT_FALSE(enterClosed);
}

TEST_F(SuccessDialog, OkClosesOnceEnabled)
{
    platform::SetClockSpeed(1000);
    auto dialog = Make(10);
    QTimer::singleShot(0, [&] {
        EXPECT_TRUE(QTest::qWaitFor([&] { return Ok(*dialog)->isEnabled(); }, 5000));
        QTest::keyClick(dialog.get(), Qt::Key_Return);
    });
    // done(99) gives exec a result no test expects, so a hang fails the check below instead of
    // blocking the run.
    QTimer::singleShot(10000, [&] { dialog->done(99); });
    EXPECT_EQ(dialog->exec(), QDialog::Accepted);
}

TEST_F(SuccessDialog, MessageAndPercentageLook)
{
    auto dialog = Make(10);
    auto* message = dialog->findChild<QLabel*>("IDC_SUCCESS_MESSAGE");
    EXPECT_EQ(message->text(), "Download Success!!\n\n- Please wait!!\n  Until STB LED is printed "
                               "from \"Flsh\" to \"good\"\t");
    auto* percent = dialog->findChild<CTransparentStatic*>("IDC_SUCCESS_PERCENT");
    EXPECT_EQ(percent->m_crText, RGB(140, 0, 0));
    EXPECT_TRUE(percent->font().bold());
    EXPECT_EQ(percent->accessibleName(), "0 %");
    EXPECT_EQ(dialog->size(), QSize(352, 196));
}

}  // namespace
