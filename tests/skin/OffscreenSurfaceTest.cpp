/*
 * Checks COffscreenSurface against three kinds of target: a plain image, an image with two device
 * pixels per pixel, and a QPicture recording. For the raster targets the tests expect drawing
 * through the surface's operator-> to go into m_bitmap, which is sized to the given area in device
 * pixels. That drawing should reach the target only when the surface is destroyed at the end of
 * its block, clipped to that area. For the recording no bitmap is made, and the painter passed in
 * must still be active afterwards. Each test ends its painter before reading pixels.
 */
#include "skin/OffscreenSurface.h"

#include "tests/skin/SkinTestSupport.h"

#include <QImage>
#include <QPainter>
#include <QPicture>

#include <gtest/gtest.h>

namespace {

TEST(OffscreenSurface, DrawsOffScreenAndCopiesOnlyItsAreaWhenClosed)
{
    QImage target(100, 80, QImage::Format_RGB32);
    target.fill(Qt::white);
    QPainter painter(&target);
    {
        COffscreenSurface surface(painter, QRect(10, 20, 30, 15));
        EXPECT_TRUE(surface.m_bOffscreen);
        EXPECT_EQ(surface.m_bitmap.size(), QSize(30, 15)) << "a bitmap of the painted area only";
        surface->fillRect(QRect(0, 0, 100, 80), Qt::red);
        // The surface takes target coordinates, so (10, 20) is the area's top-left pixel; the red
        // fill before it covers the whole target, yet only the 30 x 15 area may change.
        surface->fillRect(QRect(10, 20, 1, 1), Qt::blue);   // target coordinates
        EXPECT_EQ(CountColor(target, Qt::white), 100 * 80) << "nothing reaches the target before closing";
    }
    painter.end();
    // The 450 pixels of the area minus the one blue pixel.
    EXPECT_EQ(CountColor(target, Qt::red, QRect(10, 20, 30, 15)), 30 * 15 - 1);
    EXPECT_EQ(target.pixel(10, 20), QColor(Qt::blue).rgb());
    EXPECT_EQ(CountColor(target, Qt::white), 100 * 80 - 30 * 15) << "drawing outside the area has no effect";
}

TEST(OffscreenSurface, FollowsTheTargetsPixelDensity)
{
    QImage target(200, 160, QImage::Format_RGB32);
    target.setDevicePixelRatio(2);
    target.fill(Qt::white);
    QPainter painter(&target);
    {
        COffscreenSurface surface(painter, QRect(10, 10, 20, 20));
        // A 20 x 20 logical area at a ratio of 2 needs 40 x 40 device pixels.
        EXPECT_EQ(surface.m_bitmap.size(), QSize(40, 40));
        EXPECT_EQ(surface.m_bitmap.devicePixelRatio(), 2);
        surface->fillRect(QRect(10, 10, 20, 20), Qt::green);
    }
    painter.end();
    EXPECT_EQ(CountColor(target, Qt::green), 40 * 40);
    // Logical (10, 10) is device (20, 20), so the green block spans device pixels 20 to 59 on each
    // axis.
    EXPECT_EQ(BoundsOf(target, Qt::green), QRect(20, 20, 40, 40));
}

// A recording (like a printer) is drawn on directly, and its painter stays usable after.
TEST(OffscreenSurface, VectorTargetIsDrawnDirectlyAndStaysUsable)
{
    QPicture picture;
    QPainter painter(&picture);
    {
        COffscreenSurface surface(painter, QRect(0, 0, 50, 50));
        EXPECT_FALSE(surface.m_bOffscreen);
        EXPECT_TRUE(surface.m_bitmap.isNull()) << "no bitmap is made";
        surface->fillRect(QRect(0, 0, 10, 10), Qt::red);
    }
    ASSERT_TRUE(painter.isActive());
    painter.fillRect(QRect(20, 0, 10, 10), Qt::blue);
    painter.end();
    // Replaying the recording shows both fills, 10 x 10 = 100 pixels each: the one made through
    // the surface and the one made afterwards by the same painter.
    QImage replay(50, 50, QImage::Format_RGB32);
    replay.fill(Qt::white);
    QPainter player(&replay);
    player.drawPicture(0, 0, picture);
    player.end();
    EXPECT_EQ(CountColor(replay, Qt::red), 100);
    EXPECT_EQ(CountColor(replay, Qt::blue), 100);
}

}  // namespace
