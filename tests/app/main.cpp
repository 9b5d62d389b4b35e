#include "app/MainApp.h"
#include "platform/qt/QtMessagePump.h"

#include <QApplication>

#include <gtest/gtest.h>

#include <cstdlib>

int main(int argc, char** argv)
{
    // Test discovery runs without a display too.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
#ifdef SMALL_SCREEN_CONFIG
    // One screen of 1280 x 800 pixels at scale factor 2.
    setenv("QT_QPA_PLATFORM", "offscreen:configfile=" SMALL_SCREEN_CONFIG, 1);
    setenv("QT_SCALE_FACTOR", "2", 1);
#endif
    QApplication app(argc, argv);
    CMainApp::SetUpApplication();
    // The window's thread handles the workers' messages from its event loop, as in the program.
    QtMessagePump pump;
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
