#include <QApplication>

#include <gtest/gtest.h>

#include <cstdlib>

int main(int argc, char** argv)
{
    // Test discovery runs without a display too.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
#ifdef SKIN_TEST_SCALE_FACTOR
    // A screen of that many device pixels per pixel, however the binary is started.
    setenv("QT_SCALE_FACTOR", SKIN_TEST_SCALE_FACTOR, 1);
#endif
    QApplication app(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
