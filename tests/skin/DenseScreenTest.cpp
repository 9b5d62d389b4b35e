// The skinned widgets on a screen of two device pixels per pixel (QT_SCALE_FACTOR=2, set by
// this binary's main): the skin, the window's shape, the icons and the text scale together,
// and text is drawn at the screen's own density rather than enlarged.
#include "skin/PercentProgressBar.h"
#include "skin/ResourcePaths.h"
#include "skin/SkinButton.h"
#include "skin/SkinDialog.h"

#include "tests/skin/SkinTestSupport.h"

#include <QPainter>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// 2 x 2 device pixels that are not all alike: detail finer than a logical pixel.
int FineBlocks(const QImage& image, QRect area)
{
    int count = 0;
    for (int y = area.top(); y + 1 <= area.bottom(); y += 2) {
        for (int x = area.left(); x + 1 <= area.right(); x += 2) {
            const QRgb p = image.pixel(x, y);
            count += image.pixel(x + 1, y) != p || image.pixel(x, y + 1) != p || image.pixel(x + 1, y + 1) != p;
        }
    }
    return count;
}

TEST(DenseScreen, SkinAndShapeCoverTheSameDevicePixels)
{
    CSkinDialog dialog;
    dialog.setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    dialog.resize(590, 300);
    ASSERT_EQ(dialog.LoadSkinBitmap(152), 1);
    dialog.SetTransparentColor(RGB(255, 0, 0), 1);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    ASSERT_EQ(dialog.devicePixelRatioF(), 2) << "the test binary sets QT_SCALE_FACTOR=2";
    // The key pixels are drawn fully transparent, the others as the skin has them.
    const QImage screen = dialog.grab().toImage().convertToFormat(QImage::Format_ARGB32);
    ASSERT_EQ(screen.size(), QSize(1180, 600));
    const QImage& skin = dialog.m_hSkinBitmap;
    const QRegion shape = dialog.mask();
    for (int y = 0; y < 600; ++y) {
        for (int x = 0; x < 1180; ++x) {
            const QRgb logical = skin.pixel(x / 2, y / 2);
            const bool key = logical == qRgb(255, 0, 0);
            ASSERT_EQ(screen.pixel(x, y), key ? qRgba(0, 0, 0, 0) : logical) << x << "," << y;
            ASSERT_EQ(shape.contains(QPoint(x / 2, y / 2)), !key) << x << "," << y;
        }
    }
}

TEST(DenseScreen, BarTextIsDrawnAtTheScreensDensity)
{
    CPercentProgressBar bar;
    bar.resize(200, 30);
    bar.setFont(CrispFont(16));
    bar.SetTextFormat("%d%%", PBS_TEXT_PERCENT);
    bar.SetBkColor(RGB(0, 0, 0));
    bar.SetGradientColors({RGB(0, 0, 0), RGB(0, 0, 0)});
    bar.m_crTextOverBar = RGB(255, 255, 255);
    bar.m_crTextOverBackground = RGB(255, 255, 255);
    bar.setValue(48);
    bar.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&bar));
    const QImage screen = bar.grab().toImage().convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(screen.size(), QSize(400, 60));
    EXPECT_GT(CountColor(screen, Qt::white), 100);
    EXPECT_GT(FineBlocks(screen, screen.rect()), 10) << "the text was enlarged, not drawn for the screen";
}

TEST(DenseScreen, ButtonIconsUseTheirDenseArt)
{
    QWidget parent;
    parent.resize(100, 50);
    auto* button = new CSkinButton(&parent);
    button->setGeometry(0, 0, 100, 40);
    button->SetColor(2, RGB(0, 0, 0), 0);
    ASSERT_EQ(button->SetIcons(157, 158), 0);
    parent.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&parent));
    QTest::mouseMove(&parent, QPoint(50, 45));   // not over the button
    ASSERT_FALSE(button->m_bHover);
    const QImage screen = button->grab().toImage().convertToFormat(QImage::Format_RGB32);
    QImage dense(IconResourcePath(158).replace(".png", "@2x.png"));
    dense.setDevicePixelRatio(1);   // one image pixel per device pixel
    QImage expected(dense.size(), QImage::Format_RGB32);
    expected.fill(Qt::black);
    QPainter(&expected).drawImage(0, 0, dense);
    // Centred: (100 - 20) / 2 = 40, (40 - 20) / 2 = 10 logical pixels.
    QImage shown = screen.copy(80, 20, 40, 40);
    shown.setDevicePixelRatio(1);
    EXPECT_EQ(shown, expected);
}

}  // namespace
