// The skin art that ships with the tool: the see-through parts that shape the window, and
// nothing see-through under a control.
#include "skin/ResourcePaths.h"

#include "tests/skin/SkinTestSupport.h"

#include <QImageReader>

#include <gtest/gtest.h>

namespace {

const QRgb kSeeThrough = qRgb(255, 0, 0);

// Where the main window's controls sit (its layout, resources/MainDlg.ui).
const QRect kControls[] = {
    {14, 14, 42, 34},    {436, 14, 140, 48},  {436, 64, 140, 48},  {436, 114, 140, 48},
    {436, 164, 140, 48}, {14, 114, 418, 46},  {14, 164, 418, 46},  {14, 214, 562, 44},
    {14, 260, 542, 20},
};

class SkinArt : public testing::TestWithParam<int> {};

TEST_P(SkinArt, ShapesTheWindowAroundItsControls)
{
    const QImage skin(BitmapResourcePath(GetParam()));
    ASSERT_EQ(skin.size(), QSize(590, 300));
    const auto seeThrough = [](QRgb pixel) { return pixel == kSeeThrough; };
    for (const QRect& control : kControls)
        EXPECT_EQ(CountPixels(skin, seeThrough, control), 0) << "under the control at " << control.x() << "," << control.y();
    // Rounded corners, and a cut-out away from the edges.
    for (const QPoint& corner : {QPoint(0, 0), QPoint(589, 0), QPoint(0, 299), QPoint(589, 299)})
        EXPECT_EQ(skin.pixel(corner), kSeeThrough);
    EXPECT_GT(CountPixels(skin, seeThrough, QRect(250, 20, 180, 80)), 100);
    EXPECT_NE(skin.pixel(295, 150), kSeeThrough);
}

// A hovered button shows its part of the lit twin in place of the skin: the two must agree
// everywhere but under the buttons.
TEST_P(SkinArt, LitTwinDiffersOnlyUnderTheButtons)
{
    const QImage skin = QImage(BitmapResourcePath(GetParam())).convertToFormat(QImage::Format_RGB32);
    const QImage lit = QImage(BitmapResourcePath(GetParam() + 100)).convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(lit.size(), skin.size());
    const QRegion buttons = QRegion(kControls[0]).united(QRect(436, 14, 140, 198));
    int changed = 0;
    for (int y = 0; y < skin.height(); ++y) {
        for (int x = 0; x < skin.width(); ++x) {
            if (skin.pixel(x, y) == lit.pixel(x, y))
                continue;
            ASSERT_TRUE(buttons.contains(QPoint(x, y))) << x << "," << y;
            ++changed;
        }
    }
    EXPECT_GT(changed, 1000) << "lit under the buttons";
}

TEST(SkinIcons, EveryIconHasADenseCompanionOfTwiceItsSize)
{
    for (int id : {128, 137, 138, 154, 155, 157, 158, 159, 160, 162}) {
        const QSize own = QImageReader(IconResourcePath(id)).size();
        QString dense = IconResourcePath(id);
        dense.replace(".png", "@2x.png");
        ASSERT_TRUE(own.isValid()) << id;
        EXPECT_EQ(QImageReader(dense).size(), own * 2) << id;
    }
}

INSTANTIATE_TEST_SUITE_P(Skins, SkinArt, testing::Values(150, 151, 152, 153));

}  // namespace
