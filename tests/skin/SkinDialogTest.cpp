/*
 * Checks CSkinDialog's painting, window shape and dragging against exact pixels. The fixture gives
 * a frameless window a background colour of its own. Painted clears the skin, chooses the mode,
 * resizes and only then sets the skin, so that FIT_WINDOW keeps the requested client size; it then
 * renders through Render from the test support. NumberedSkin gives every skin pixel its own
 * colour, so a mismatch shows which skin pixel landed where. None of its pixels is pure red, so in
 * the colour-key tests only the pixels a test sets decide what is keyed.
 */
#include "skin/SkinDialog.h"

#include "tests/skin/SkinTestSupport.h"

#include <QBitmap>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Every pixel of its own colour, none of them pure red.
QImage NumberedSkin(int width, int height)
{
    // Red 10 + x and green 100 + y stay distinct and below 256 for widths up to 245 and heights up
    // to 155, and blue 200 keeps every pixel off pure red.
    QImage skin(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x)
            skin.setPixel(x, y, qRgb(10 + x, 100 + y, 200));
    }
    return skin;
}

class SkinDialog : public testing::Test {
protected:
    SkinDialog()
    {
        dialog.setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
        QPalette palette = dialog.palette();
        // A background unlike any skin pixel, so the tests can tell pixels the skin leaves
        // uncovered from pixels it paints.
        palette.setColor(QPalette::Window, background);
        dialog.setPalette(palette);
    }

    // The client area as painted, with `skin` in `mode`.
    QImage Painted(const QImage& skin, int mode, QSize client)
    {
        // The mode first: a skin set later never resizes the window.
        dialog.SetSkinBitmap(QImage());
        dialog.SetDrawMode(mode);
        dialog.resize(client);
        dialog.SetSkinBitmap(skin);
        // Render's default ratio of 1 gives one image pixel per client pixel, matching the tests'
        // loop coordinates.
        return Render(dialog);
    }

    // The colour each test expects wherever no skin is drawn.
    const QColor background{1, 2, 3};
    CSkinDialog dialog;
};

TEST_F(SkinDialog, DrawModesPlaceTheSkin)
{
    const QImage skin = NumberedSkin(4, 3);
    struct Case {
        int mode;
        // The skin pixel shown at a client pixel, or none (-1) for the background.
        std::function<QPoint(int, int)> source;
    };
    // TOPLEFT and FIT_WINDOW both draw the 4 x 3 skin once at the origin; FIT_WINDOW does so
    // because Painted sets the skin after the mode, so the window keeps 10 x 7.
    const auto topLeft = [](int x, int y) { return x < 4 && y < 3 ? QPoint(x, y) : QPoint(-1, -1); };
    // TILE repeats the skin from the origin, so client (5, 4) shows skin (1, 1); mode 9 is
    // expected to leave the whole client on the background.
    const Case cases[] = {
        {SKIN_DRAW_TOPLEFT, topLeft},
        {SKIN_DRAW_FIT_WINDOW, topLeft},
        {SKIN_DRAW_TILE, [](int x, int y) { return QPoint(x % 4, y % 3); }},
        // Halves of (10 - 4) and (7 - 3): the skin's corner at (3, 2).
        {SKIN_DRAW_CENTER, [](int x, int y) {
             // Client (3, 2) shows skin (0, 0), and (6, 4) shows the skin's last pixel (3, 2).
             return x >= 3 && x < 7 && y >= 2 && y < 5 ? QPoint(x - 3, y - 2) : QPoint(-1, -1);
         }},
        {9, [](int, int) { return QPoint(-1, -1); }},
    };
    for (const Case& c : cases) {
        // Labels any failure with the mode, as one pixel loop serves every case.
        SCOPED_TRACE(c.mode);
        const QImage image = Painted(skin, c.mode, QSize(10, 7));
        for (int y = 0; y < 7; ++y) {
            for (int x = 0; x < 10; ++x) {
                const QPoint from = c.source(x, y);
                // A negative x stands for the background, so the skin is only sampled at points
                // inside it.
                const QRgb expected = from.x() < 0 ? background.rgb() : skin.pixel(from);
                // ASSERT ends the test at the first wrong pixel instead of reporting every one.
                ASSERT_EQ(image.pixel(x, y), expected) << x << "," << y;
            }
        }
    }
}

TEST_F(SkinDialog, CentredSkinLargerThanTheClientIsCroppedOnAllSides)
{
    const QImage skin = NumberedSkin(9, 8);
    // (4 - 9) >> 1 is -3 (an arithmetic shift), (4 - 8) >> 1 is -2.
    const QImage image = Painted(skin, SKIN_DRAW_CENTER, QSize(4, 4));
    // Client (0, 0) shows skin (3, 2) and (3, 3) shows (6, 5), so skin columns 0 to 2 and 7 to 8
    // and rows 0 to 1 and 6 to 7 are cut.
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 4; ++x)
            ASSERT_EQ(image.pixel(x, y), skin.pixel(x + 3, y + 2)) << x << "," << y;
    }
}

TEST_F(SkinDialog, StretchCoversTheClientWithTheWholeSkin)
{
    const QImage skin = NumberedSkin(2, 2);
    // Each skin pixel becomes a 5 x 4 block (10 / 2 and 8 / 2) with no smoothing expected, so
    // client (7, 5) shows skin (1, 1).
    const QImage image = Painted(skin, SKIN_DRAW_STRETCH, QSize(10, 8));
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 10; ++x)
            ASSERT_EQ(image.pixel(x, y), skin.pixel(x / 5, y / 4)) << x << "," << y;
    }
}

TEST_F(SkinDialog, FitWindowResizesOnlyWhenASkinIsSet)
{
    // SetDrawMode is what resizes: with no skin the window keeps 50 x 40, and once a skin is held
    // a repeated SetDrawMode takes the skin's 30 x 20.
    dialog.resize(50, 40);
    dialog.SetDrawMode(SKIN_DRAW_FIT_WINDOW);
    EXPECT_EQ(dialog.size(), QSize(50, 40)) << "no skin yet";
    dialog.SetSkinBitmap(NumberedSkin(30, 20));
    EXPECT_EQ(dialog.size(), QSize(50, 40)) << "a skin set later does not resize";
    dialog.SetDrawMode(SKIN_DRAW_FIT_WINDOW);
    EXPECT_EQ(dialog.size(), QSize(30, 20));
    // setFixedSize first makes the window 60 x 60; the next SetDrawMode must still shrink it to
    // the skin.
    dialog.setFixedSize(60, 60);
    dialog.SetDrawMode(SKIN_DRAW_FIT_WINDOW);
    EXPECT_EQ(dialog.size(), QSize(30, 20)) << "a fixed-size window takes the skin's size too";
}

TEST_F(SkinDialog, ReplacingTheSkinReleasesThePreviousOne)
{
    QImage first = NumberedSkin(5, 5);
    QImage second = NumberedSkin(6, 6);
    // isDetached is false while another QImage shares the data, so it shows whether the dialog
    // still holds a copy of `first`.
    EXPECT_EQ(dialog.SetSkinBitmap(first), 1);
    EXPECT_FALSE(first.isDetached()) << "the window holds the skin";
    EXPECT_EQ(dialog.SetSkinBitmap(second), 1);
    EXPECT_TRUE(first.isDetached()) << "the previous skin was released";
    EXPECT_EQ(dialog.m_nBitmapWidth, 6);
    // Clearing the skin with an empty image also returns 1.
    EXPECT_EQ(dialog.SetSkinBitmap(QImage()), 1);
    EXPECT_TRUE(second.isDetached());
    EXPECT_TRUE(dialog.m_hSkinBitmap.isNull());
}

TEST_F(SkinDialog, LoadsSkinsByResourceId)
{
    // Id 150 loads a 590 x 300 image; 4711 returns 0 and leaves the dialog with no skin, even
    // after a skin was loaded.
    EXPECT_EQ(dialog.LoadSkinBitmap(150), 1);
    EXPECT_EQ(dialog.m_hSkinBitmap.size(), QSize(590, 300));
    EXPECT_EQ(dialog.LoadSkinBitmap(4711), 0);
    EXPECT_TRUE(dialog.m_hSkinBitmap.isNull());
}

TEST_F(SkinDialog, ColourKeyMakesExactlyThePureRedPixelsSeeThrough)
{
    QImage skin = NumberedSkin(12, 10);
    for (const QPoint& p : {QPoint(0, 0), QPoint(1, 0), QPoint(5, 5), QPoint(11, 9)})
        skin.setPixel(p, qRgb(255, 0, 0));
    // Near misses, one step off in red or in blue, must stay in the shape, since the key matches
    // only exact colours.
    skin.setPixel(6, 5, qRgb(254, 0, 0));
    skin.setPixel(7, 5, qRgb(255, 0, 1));
    dialog.resize(12, 10);
    dialog.SetSkinBitmap(skin);
    EXPECT_EQ(dialog.SetTransparentColor(RGB(255, 0, 0), 1), 1);
    const QRegion shape = dialog.mask();
    for (int y = 0; y < 10; ++y) {
        for (int x = 0; x < 12; ++x)
            ASSERT_EQ(shape.contains(QPoint(x, y)), skin.pixel(x, y) != qRgb(255, 0, 0)) << x << "," << y;
    }
    // The shape follows the skin and the window's size.
    dialog.resize(24, 10);
    // After TILE and a resize to 24 x 11, the skin's second copy starts at x = 12, so the keyed
    // (5, 5) reappears cut out at (17, 5) and the near miss stays in at (18, 5).
    dialog.SetDrawMode(SKIN_DRAW_TILE);
    dialog.resize(24, 11);
    EXPECT_FALSE(dialog.mask().contains(QPoint(12 + 5, 5)));
    EXPECT_TRUE(dialog.mask().contains(QPoint(12 + 6, 5)));
    // Turning the key off with 0 returns 1 and clears the mask.
    EXPECT_EQ(dialog.SetTransparentColor(RGB(255, 0, 0), 0), 1);
    EXPECT_TRUE(dialog.mask().isEmpty()) << "rectangular again";
}

// What a compositor shows (Wayland, where the shape limits only input): the key pixels drawn
// with zero alpha, replacing what lies beneath; every other pixel opaque and as the skin has it.
TEST_F(SkinDialog, ColourKeyPixelsArePaintedFullyTransparentWhereTheShapeCutsThemOut)
{
    QImage skin = NumberedSkin(12, 10);
    for (const QPoint& p : {QPoint(0, 0), QPoint(11, 0), QPoint(5, 5), QPoint(11, 9)})
        skin.setPixel(p, qRgb(255, 0, 0));
    // Two columns wider than the skin, so x = 12 and 13 show the window background, which must
    // stay opaque and inside the shape.
    dialog.resize(14, 10);
    dialog.SetSkinBitmap(skin);
    dialog.SetTransparentColor(RGB(255, 0, 0), 1);
    // Setting the key also turns on a translucent background, so cut-out pixels can be painted
    // with zero alpha.
    EXPECT_TRUE(dialog.testAttribute(Qt::WA_TranslucentBackground));
    QImage painted(dialog.size(), QImage::Format_ARGB32_Premultiplied);
    // Opaque grey beforehand, so a zero alpha read back proves the key pixels replaced the target
    // and did not blend over it.
    painted.fill(qRgba(9, 9, 9, 255));
    // All of it: render() leaves out what the shape cuts out unless told not to.
    dialog.render(&painted, QPoint(), QRegion(), QWidget::DrawWindowBackground | QWidget::IgnoreMask);
    const QRegion shape = dialog.mask();
    for (int y = 0; y < 10; ++y) {
        for (int x = 0; x < 14; ++x) {
            const QRgb expected = x < 12 ? skin.pixel(x, y) : background.rgb();
            const bool key = expected == qRgb(255, 0, 0);
            ASSERT_EQ(qAlpha(painted.pixel(x, y)), key ? 0 : 255) << x << "," << y;
            ASSERT_EQ(shape.contains(QPoint(x, y)), !key) << x << "," << y;
            // Only non-key pixels are compared in full; for a key pixel only its zero alpha is
            // checked.
            if (!key) {
                ASSERT_EQ(painted.pixel(x, y), expected) << x << "," << y;
            }
        }
    }
    // Without the key every pixel is opaque again, the window's background beside the skin.
    dialog.SetTransparentColor(RGB(255, 0, 0), 0);
    // Transparent this time, so every opaque value read back comes from the dialog's own painting.
    painted.fill(Qt::transparent);
    dialog.render(&painted, QPoint(), QRegion(), QWidget::DrawWindowBackground | QWidget::IgnoreMask);
    EXPECT_EQ(painted.pixel(5, 5), qRgb(255, 0, 0));
    EXPECT_EQ(painted.pixel(13, 9), background.rgb());
}

TEST_F(SkinDialog, DragMovesTheWindowOnlyWhenAllowed)
{
    dialog.resize(100, 80);
    dialog.move(200, 150);
    dialog.show();
    // Waits until the window is exposed before sending mouse events to it.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    const QPoint start = dialog.pos();
    QTest::mousePress(&dialog, Qt::LeftButton, {}, QPoint(20, 20));
    QTest::mouseMove(&dialog, QPoint(50, 60));
    QTest::mouseRelease(&dialog, Qt::LeftButton, {}, QPoint(50, 60));
    // The press at (20, 20) and the move to (50, 60) must move the window by their difference,
    // (30, 40).
    EXPECT_EQ(dialog.pos(), start + QPoint(30, 40));

    // With dragging off, the same gesture must leave the window where the first drag put it.
    dialog.SetDragMove(0);
    const QPoint moved = dialog.pos();
    QTest::mousePress(&dialog, Qt::LeftButton, {}, QPoint(20, 20));
    QTest::mouseMove(&dialog, QPoint(70, 70));
    QTest::mouseRelease(&dialog, Qt::LeftButton, {}, QPoint(70, 70));
    EXPECT_EQ(dialog.pos(), moved);
}

}  // namespace
