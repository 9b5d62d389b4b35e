/*
 * Tests CSkinButton's drawing, hover state, icons, colours and transparency, on a Backdrop parent
 * that paints one colour. The fixture fills the four colour slots (hover face, hover text, face
 * and text, at indices 0 to 3), then shows and activates the window before any mouse move. Tests
 * read the button through Shot, which renders it, and compare regions with IconOver, which draws
 * the expected icon over a face colour at 20 x 20 and ratio 1. A test that hovers moves the mouse
 * back out afterwards, because the cursor position carries over to the next test.
 */
#include "skin/SkinButton.h"

#include "skin/ColorRef.h"
#include "skin/ResourcePaths.h"
#include "tests/skin/SkinTestSupport.h"

#include <QApplication>
#include <QPainter>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Four distinct colours, so each pixel shows whether the hover look or the normal look was drawn.
constexpr COLORREF kHoverFace = RGB(40, 40, 90);
constexpr COLORREF kHoverText = RGB(250, 250, 0);
constexpr COLORREF kFace = RGB(30, 90, 30);
constexpr COLORREF kText = RGB(0, 250, 250);
// The button is 120 x 40 at (20, 10) in the parent; all shots use the button's own coordinates.
const QRect kButton(20, 10, 120, 40);

// A parent that paints one colour, as a skin would.
class Backdrop : public QWidget {
public:
    // Tests change color and repaint to see whether the button shows the parent's current pixels
    // or cached ones.
    QColor color{90, 20, 20};

protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), color); }
};

class DoubleClickWatch : public QObject {
public:
    int doubleClicks = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        // Counts the double-click events that reach the button, and returns false so the button
        // still handles each of them.
        doubleClicks += event->type() == QEvent::MouseButtonDblClick;
        return false;
    }
};

class SkinButton : public testing::Test {
protected:
    SkinButton()
    {
        parent.resize(200, 80);
        parent.move(300, 300);
        button = new CSkinButton(&parent);
        button->setGeometry(kButton);
        button->setFont(CrispFont(14));
        button->SetColor(0, kHoverFace, 0);
        button->SetColor(1, kHoverText, 0);
        button->SetColor(2, kFace, 0);
        button->SetColor(3, kText, 0);
        parent.show();
        parent.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&parent));
        // The cursor carries over between tests: start outside the button.
        QTest::mouseMove(&parent, QPoint(5, 70));
    }

    QImage Shot() { return Render(*button); }

    // (60, 20) is the centre of the 120 x 40 button.
    void Hover() { QTest::mouseMove(button, QPoint(60, 20)); }

    // The icon as the button draws it, over the face colour.
    static QImage IconOver(int id, QColor face, QIcon::Mode mode = QIcon::Normal)
    {
        QImage expected(20, 20, QImage::Format_RGB32);
        expected.fill(face);
        QPainter painter(&expected);
        // Draws the pixmap at ratio 1.0 in the given mode, so it matches a shot rendered at ratio
        // 1; Disabled gives QIcon's greyed form.
        painter.drawPixmap(0, 0, QIcon(IconResourcePath(id)).pixmap(QSize(20, 20), 1.0, mode));
        return expected;
    }

    static QImage Part(const QImage& image, QRect area) { return image.copy(area); }

    Backdrop parent;
    CSkinButton* button;
};

TEST_F(SkinButton, NormalLookHasNoFrameTheNormalIconAndTheNormalCaption)
{
    button->SetText("Go");
    ASSERT_EQ(button->SetIcons(137, 138), 0);
    EXPECT_EQ(button->m_sizeIconNormal, QSize(20, 20));
    const QImage image = Shot();
    EXPECT_EQ(CountColor(image, ToQColor(kFace), QRect(0, 0, 120, 1)), 120) << "no frame";
    // The icon sits 3 pixels from the left and at y = (40 - 20) / 2 = 10, centred vertically.
    EXPECT_EQ(Part(image, QRect(3, 10, 20, 20)), IconOver(138, ToQColor(kFace))) << "3 pixels from the left";
    EXPECT_GT(CountColor(image, ToQColor(kText)), 10);
    EXPECT_EQ(CountColor(image, ToQColor(kHoverText)), 0);
    // The caption is centred right of the icon: in 23..119.
    const QRect caption = BoundsOf(image, ToQColor(kText));
    // The middle of 23..119 is 71; the caption's centre must lie within 1.5 pixels of it.
    EXPECT_NEAR((caption.left() + caption.right()) / 2.0, (23 + 119) / 2.0, 1.5);
    EXPECT_EQ(button->accessibleName(), "Go");
}

TEST_F(SkinButton, HoverRaisesTheFrameAndShowsTheHoverIconAndColours)
{
    button->SetText("Go");
    button->SetIcons(137, 138);
    Hover();
    ASSERT_TRUE(button->m_bHover);
    const QImage image = Shot();
    const QColor light = button->palette().color(QPalette::Light);
    const QColor dark = button->palette().color(QPalette::Dark);
    EXPECT_EQ(image.pixel(0, 0), light.rgb());
    // Top and left are 119 pixels long because the corner pixels (119, 0) and (0, 39) belong to
    // the dark right and bottom edges.
    EXPECT_EQ(CountColor(image, light, QRect(0, 0, 119, 1)), 119) << "top in the highlight colour";
    EXPECT_EQ(CountColor(image, light, QRect(0, 0, 1, 39)), 39) << "left in the highlight colour";
    EXPECT_EQ(CountColor(image, dark, QRect(119, 0, 1, 40)), 40) << "right in the shadow colour";
    EXPECT_EQ(CountColor(image, dark, QRect(0, 39, 120, 1)), 120) << "bottom in the shadow colour";
    // While hovered, the icon from SetIcons' first argument (137) shows over the hover face; the
    // normal look shows the second one (138).
    EXPECT_EQ(Part(image, QRect(3, 10, 20, 20)), IconOver(137, ToQColor(kHoverFace)));
    EXPECT_GT(CountColor(image, ToQColor(kHoverText)), 10);
    EXPECT_EQ(CountColor(image, ToQColor(kText)), 0);

    QTest::mouseMove(&parent, QPoint(5, 70));
    EXPECT_FALSE(button->m_bHover) << "leaving ends the hover";
}

// On a skin whose plates have rounded corners the frame follows them: no square corner.
TEST_F(SkinButton, HoverFrameFollowsTheRoundedPlate)
{
    button->SetTransparent(0);
    button->SetFrameRadius(8);
    Hover();
    ASSERT_TRUE(button->m_bHover);
    const QImage image = Shot();
    const QColor light = button->palette().color(QPalette::Light);
    const QColor dark = button->palette().color(QPalette::Dark);
    const QColor backdrop = parent.color;
    // Outside the rounded frame the button shows the parent's pixels; (1, 1), just inside the
    // corner's arc, is not part of the frame either.
    for (const QPoint& corner : {QPoint(0, 0), QPoint(119, 0), QPoint(0, 39), QPoint(119, 39), QPoint(1, 1)})
        EXPECT_EQ(image.pixel(corner), backdrop.rgb()) << corner.x() << "," << corner.y();
    // The straight parts between the corners' arcs (8 pixels long each).
    EXPECT_EQ(CountColor(image, light, QRect(9, 0, 100, 1)), 100) << "top in the highlight colour";
    EXPECT_EQ(CountColor(image, light, QRect(0, 9, 1, 20)), 20) << "left in the highlight colour";
    EXPECT_EQ(CountColor(image, dark, QRect(119, 10, 1, 20)), 20) << "right in the shadow colour";
    EXPECT_EQ(CountColor(image, dark, QRect(10, 39, 100, 1)), 100) << "bottom in the shadow colour";
    QTest::mouseMove(&parent, QPoint(5, 70));
}

// A hovered or pressed transparent button shows its part of the lit art, the parent's own
// pixels otherwise.
TEST_F(SkinButton, HoveredButtonShowsItsPartOfTheLitArt)
{
    QImage lit(parent.size(), QImage::Format_RGB32);
    lit.fill(qRgb(1, 2, 3));
    // The lit image is in parent coordinates: the marked pixel at parent (80, 12) must appear at
    // button (60, 2).
    lit.setPixel(kButton.topLeft() + QPoint(60, 2), qRgb(200, 100, 50));
    button->SetTransparent(0);
    button->SetHoverArt(lit);
    Hover();
    ASSERT_TRUE(button->m_bHover);
    EXPECT_EQ(Shot().pixel(60, 2), qRgb(200, 100, 50));
    EXPECT_EQ(Shot().pixel(60, 20), qRgb(1, 2, 3));
    QTest::mouseMove(&parent, QPoint(5, 70));
    ASSERT_FALSE(button->m_bHover);
    // When not hovered, the parent's own colour shows at that pixel; setDown alone, without hover,
    // brings the lit art back.
    EXPECT_EQ(Shot().pixel(60, 2), parent.color.rgb());
    button->setDown(true);
    EXPECT_EQ(Shot().pixel(60, 2), qRgb(200, 100, 50));
}

TEST_F(SkinButton, PressedSinksTheFrameAndMovesIconAndCaption)
{
    button->SetText("Go");
    button->SetIcons(137, 138);
    // The caption's bounds while released, kept for comparison after pressing.
    const QRect released = BoundsOf(Shot(), ToQColor(kText));
    button->setDown(true);
    const QImage image = Shot();
    const QColor light = button->palette().color(QPalette::Light);
    const QColor dark = button->palette().color(QPalette::Dark);
    // The sunken frame swaps the raised frame's colours: dark top and light bottom.
    EXPECT_EQ(CountColor(image, dark, QRect(0, 0, 119, 1)), 119) << "top in the shadow colour";
    EXPECT_EQ(CountColor(image, light, QRect(0, 39, 120, 1)), 120) << "bottom in the highlight colour";
    // Pressed, the button uses the hover icon and the hover face, and the icon moves from (3, 10)
    // to (4, 11).
    EXPECT_EQ(Part(image, QRect(4, 11, 20, 20)), IconOver(137, ToQColor(kHoverFace))) << "one pixel right and down";
    EXPECT_EQ(BoundsOf(image, ToQColor(kHoverText)), released.translated(1, 1));
}

TEST_F(SkinButton, DisabledCaptionIsEmbossedAndTheIconGreyed)
{
    button->SetText("Go");
    button->SetIcons(137, 138);
    button->setEnabled(false);
    const QImage image = Shot();
    const QColor light = button->palette().color(QPalette::Light);
    const QColor dark = button->palette().color(QPalette::Dark);
    EXPECT_EQ(CountColor(image, ToQColor(kFace), QRect(0, 0, 120, 1)), 120) << "no frame";
    const QRect shadow = BoundsOf(image, dark);
    const QRect highlight = BoundsOf(image, light);
    ASSERT_FALSE(shadow.isEmpty());
    // The disabled caption is drawn twice, in the shadow colour and in the highlight colour, with
    // the highlight copy one pixel lower right; the text colour does not appear at all.
    EXPECT_EQ(highlight.bottomRight(), shadow.bottomRight() + QPoint(1, 1)) << "the highlight copy lies one pixel lower right";
    EXPECT_EQ(CountColor(image, ToQColor(kText)), 0);
    // The disabled look uses the normal icon (138) in its Disabled mode, and that must differ from
    // the Normal form.
    EXPECT_EQ(Part(image, QRect(3, 10, 20, 20)), IconOver(138, ToQColor(kFace), QIcon::Disabled));
    EXPECT_NE(Part(image, QRect(3, 10, 20, 20)), IconOver(138, ToQColor(kFace)));
}

TEST_F(SkinButton, IconAndCaptionPlacement)
{
    // No icons: the caption is centred over the whole button.
    button->SetText("Go");
    QRect caption = BoundsOf(Shot(), ToQColor(kText));
    // 59.5 is the middle of columns 0..119; vertically the caption must lie within 3 pixels of row
    // 19.5.
    EXPECT_NEAR((caption.left() + caption.right()) / 2.0, 59.5, 1.5);
    EXPECT_NEAR((caption.top() + caption.bottom()) / 2.0, 19.5, 3);
    // An icon without a caption is centred.
    button->SetText("");
    button->SetIcons(137, 138);
    // The icon is centred at ((120 - 20) / 2, (40 - 20) / 2) = (50, 10).
    EXPECT_EQ(Part(Shot(), QRect(50, 10, 20, 20)), IconOver(138, ToQColor(kFace)));
    // A single icon (no normal one) shows at all times.
    button->m_hIconNormal = QIcon();
    // Without a normal icon, the hover icon 137 shows even when the button is not hovered.
    EXPECT_EQ(Part(Shot(), QRect(50, 10, 20, 20)), IconOver(137, ToQColor(kFace)));
}

TEST_F(SkinButton, UnreadableIconsReleaseBoth)
{
    ASSERT_EQ(button->SetIcons(137, 138), 0);
    // A second icon that cannot be read makes SetIcons return 1 and clears both icons, including
    // the hover icon that was valid.
    EXPECT_EQ(button->SetIcons(137, 4711), 1);
    EXPECT_TRUE(button->m_hIconHover.isNull());
    EXPECT_TRUE(button->m_hIconNormal.isNull());
}

TEST_F(SkinButton, ColourIndexAboveThreeChangesNothing)
{
    const COLORREF before[4] = {button->m_colors[0], button->m_colors[1], button->m_colors[2], button->m_colors[3]};
    // Indices 4 and 255 each return 3 and leave all four slots unchanged; a valid index returns 0
    // and sets its slot.
    EXPECT_EQ(button->SetColor(4, RGB(1, 2, 3), 1), 3);
    EXPECT_EQ(button->SetColor(255, RGB(1, 2, 3), 1), 3);
    EXPECT_TRUE(std::equal(before, before + 4, button->m_colors));
    EXPECT_EQ(button->SetColor(3, RGB(1, 2, 3), 1), 0);
    EXPECT_EQ(button->m_colors[3], RGB(1, 2, 3));
}

TEST_F(SkinButton, TransparentButtonKeepsTheBackgroundItCapturedUntilToldAgain)
{
    button->SetText("Go");
    button->SetTransparent(1);
    EXPECT_TRUE(button->m_bTransparent);
    const QColor first = parent.color;
    // More than half of the 4800 pixels are in the parent's colour and none are in the face
    // colour: the button draws what lies behind it.
    EXPECT_GT(CountColor(Shot(), first), 120 * 40 / 2) << "the parent's pixels, not the face colour";
    EXPECT_EQ(CountColor(Shot(), ToQColor(kFace)), 0);

    parent.color = QColor(20, 20, 90);
    // repaint paints the parent at once, yet the button keeps the pixels it captured earlier.
    parent.repaint();
    EXPECT_GT(CountColor(Shot(), first), 120 * 40 / 2) << "the cached pixels stay";
    button->SetTransparent(0);
    EXPECT_GT(CountColor(Shot(), parent.color), 120 * 40 / 2) << "captured anew";

    parent.color = QColor(70, 70, 70);
    QPalette changed = button->palette();
    // Changing the button's palette drops the captured background, so the next shot captures the
    // parent's new colour, (70, 70, 70).
    changed.setColor(QPalette::Window, QColor(1, 1, 1));
    button->setPalette(changed);
    EXPECT_GT(CountColor(Shot(), parent.color), 120 * 40 / 2) << "a colour change drops the cache";
}

TEST_F(SkinButton, NoHoverWhenEnteredWithTheLeftButtonHeld)
{
    // The press lands on the parent outside the button and stays held while the mouse enters the
    // button; the release at the end keeps the next test from starting with a button held down.
    QTest::mousePress(&parent, Qt::LeftButton, {}, QPoint(5, 70));
    QTest::mouseMove(button, QPoint(60, 20));
    EXPECT_FALSE(button->m_bHover);
    QTest::mouseRelease(&parent, Qt::LeftButton, {}, QPoint(5, 70));
}

TEST_F(SkinButton, HoverEndsWhenTheButtonIsDisabledOrHidden)
{
    Hover();
    ASSERT_TRUE(button->m_bHover);
    // Disabling clears m_bHover without any mouse move; hiding does the same below.
    button->setEnabled(false);
    EXPECT_FALSE(button->m_bHover);
    button->setEnabled(true);
    // After re-enabling, the mouse leaves and re-enters so that the hover can begin again.
    QTest::mouseMove(&parent, QPoint(5, 70));
    Hover();
    ASSERT_TRUE(button->m_bHover);
    button->hide();
    EXPECT_FALSE(button->m_bHover);
}

TEST_F(SkinButton, DoubleClickCountsAsTwoPresses)
{
    // Two clicks in quick succession through the window system, which makes the second a
    // double click.
    QSignalSpy clicks(button, &QPushButton::clicked);
    DoubleClickWatch watch;
    button->installEventFilter(&watch);
    const QPoint at = button->mapTo(&parent, QPoint(10, 10));
    // Sends the double click through the window handle, so that the window system delivers it.
    QTest::mouseDClick(parent.windowHandle(), Qt::LeftButton, {}, at);
    // The filter sees one double-click event, and clicked still fires twice.
    EXPECT_EQ(watch.doubleClicks, 1);
    EXPECT_EQ(clicks.count(), 2);
}

TEST_F(SkinButton, PlainIconShowsWhenNoSkinIconsWereGiven)
{
    button->setIcon(QIcon(IconResourcePath(159)));
    button->setIconSize(QSize(24, 24));
    const QImage image = Shot();
    QImage expected(24, 24, QImage::Format_RGB32);
    expected.fill(ToQColor(kFace));
    QPainter painter(&expected);
    painter.drawPixmap(0, 0, QIcon(IconResourcePath(159)).pixmap(QSize(24, 24), 1.0));
    painter.end();
    // With no skin icons set, the plain 24 x 24 icon is centred at ((120 - 24) / 2, (40 - 24) / 2)
    // = (48, 8) over the face colour.
    EXPECT_EQ(Part(image, QRect(48, 8, 24, 24)), expected);
}

}  // namespace
