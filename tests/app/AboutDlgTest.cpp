/*
 * Checks that the About box, built after the program's start-up setup, shows the main icon at 32
 * by 32 in its icon slot, and that the application name is set.
 */
#include "app/MainApp.h"
#include "dialogs/AboutDlg.h"
#include "resources/ResourceIds.h"
#include "skin/ResourcePaths.h"

#include <QApplication>
#include <QIcon>
#include <QLabel>

#include <gtest/gtest.h>

namespace {

// The About box shows the application's icon, which the program sets at start.
TEST(AboutBox, ShowsTheApplicationIcon)
{
    CMainApp::SetUpApplication();
    CAboutDlg dialog(nullptr);
    const QLabel* icon = dialog.findChild<QLabel*>("IDC_ABOUT_ICON");
    ASSERT_NE(icon, nullptr);
    const QPixmap shown = icon->pixmap();
    ASSERT_FALSE(shown.isNull()) << "an empty icon slot";
    // Both sides are converted to ARGB32 so the comparison is of pixels, not of storage formats.
    const QImage expected = QIcon(IconResourcePath(IDI_MAINFRAME)).pixmap(32, 32).toImage()
                                .convertToFormat(QImage::Format_ARGB32);
    EXPECT_EQ(shown.toImage().convertToFormat(QImage::Format_ARGB32), expected);
    EXPECT_EQ(QApplication::applicationName(), "Vizedo");
}

}  // namespace
