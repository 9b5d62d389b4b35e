/*
 * Tests CPercentProgressBar's painting, text and accessible name by rendering it to images and
 * counting or comparing pixels. The fixture builds a 200 x 30 bar with an A, B, A gradient and
 * distinct colours for the background, the text over the bar and the text over the background, so
 * a pixel's colour tells which part drew it. Ramp gives the expected gradient colour for each
 * column. Tests change the position, range, format or colours first and only then call Paint or
 * Render, so that each image shows the state at that moment. A paint device at the end counts the
 * drawing operations that reach it.
 */
#include "skin/PercentProgressBar.h"

#include "skin/ColorRef.h"
#include "tests/skin/SkinTestSupport.h"

#include <QPaintDevice>
#include <QPaintEngine>
#include <QTest>

#include <gtest/gtest.h>

namespace {

constexpr COLORREF kA = RGB(0, 0, 0);
constexpr COLORREF kB = RGB(200, 100, 50);
// None of the fixture's colours occurs in the ramp (its blue never passes 50 and its red never
// passes 200), so counting by colour separates the background, the text and the bar.
constexpr COLORREF kBackground = RGB(10, 20, 30);
constexpr COLORREF kOverBar = RGB(255, 255, 255);
constexpr COLORREF kOverBackground = RGB(0, 0, 255);

class PercentBar : public testing::Test {
protected:
    PercentBar()
    {
        bar.resize(200, 30);
        bar.setFont(CrispFont(16));
        bar.setRange(0, 100);
        bar.setValue(0);
        bar.SetTextFormat("%d%%", PBS_TEXT_PERCENT);
        bar.SetBkColor(kBackground);
        bar.m_crTextOverBar = kOverBar;
        bar.m_crTextOverBackground = kOverBackground;
        bar.SetGradientColors({kA, kB, kA});
    }

    // Sets the position, then renders, so each image shows the bar at exactly that value.
    QImage Paint(int position)
    {
        bar.setValue(position);
        return Render(bar);
    }

    CPercentProgressBar bar;
};

// The A, B, A gradient of 200 pixels: two ramps of 100 one-pixel steps.
QColor Ramp(int x)
{
    // A is black, so each channel of the first ramp is B's channel scaled by x / 100; for example,
    // x = 40 gives (80, 40, 20).
    if (x < 100)
        return QColor(2 * x, x, x / 2);
    // For example, x = 150 gives j = 50 and the colour (100, 50, 25).
    const int j = x - 100;
    // From B back to A: the channel differences are negative and cut toward zero.
    return QColor(200 - 2 * j, 100 - j, 50 - j / 2);
}

bool IsText(QRgb pixel)
{
    // Only exact matches count, so a pixel in any blended colour is not taken as text.
    return pixel == ToQColor(kOverBar).rgb() || pixel == ToQColor(kOverBackground).rgb();
}

TEST_F(PercentBar, PositionZeroShowsTheBackgroundAndTheTextInTheBackgroundTextColour)
{
    const QImage image = Paint(0);
    EXPECT_EQ(CountColor(image, ToQColor(kOverBar)), 0);
    EXPECT_GT(CountColor(image, ToQColor(kOverBackground)), 20);
    // Every pixel is either background or text: at position 0 no ramp column is drawn.
    EXPECT_EQ(CountColor(image, ToQColor(kBackground)) + CountColor(image, ToQColor(kOverBackground)),
              200 * 30);
    EXPECT_EQ(bar.text(), "0%");
    EXPECT_EQ(bar.accessibleName(), "0%");
}

TEST_F(PercentBar, PositionHundredShowsTheWholeRampAndTheTextInTheBarTextColour)
{
    const QImage image = Paint(100);
    for (int x = 0; x < 200; ++x) {
        // The top and bottom rows are compared column by column with Ramp: at 100 the gradient
        // fills the whole width.
        ASSERT_EQ(image.pixel(x, 0), Ramp(x).rgb()) << "column " << x;
        ASSERT_EQ(image.pixel(x, 29), Ramp(x).rgb()) << "column " << x;
    }
    EXPECT_GT(CountColor(image, ToQColor(kOverBar)), 20);
    EXPECT_EQ(CountColor(image, ToQColor(kOverBackground)), 0);
    EXPECT_EQ(bar.accessibleName(), "100%");
}

TEST_F(PercentBar, HalfwayShowsTheFirstRampAndSplitsTheTextAtTheBarsEdge)
{
    const QImage image = Paint(50);
    for (int x = 0; x < 200; ++x) {
        // At 50 the bar fills 100 of the 200 columns, and those columns hold exactly the first
        // ramp: the gradient is laid out over the full width, not squeezed into the filled part.
        const QColor expected = x < 100 ? Ramp(x) : ToQColor(kBackground);
        ASSERT_EQ(image.pixel(x, 0), expected.rgb()) << "column " << x;
    }
    const QRect overBar = BoundsOf(image, ToQColor(kOverBar));
    const QRect overBackground = BoundsOf(image, ToQColor(kOverBackground));
    ASSERT_FALSE(overBar.isEmpty());
    ASSERT_FALSE(overBackground.isEmpty());
    // The text is cut at the bar's edge: the bar-text colour stays left of column 100 and the
    // background-text colour starts at column 100 or later.
    EXPECT_LE(overBar.right(), 99);
    EXPECT_GE(overBackground.left(), 100);
    // Together they make one text across the edge: 50% is centred on pixel 100.
    EXPECT_GE(overBar.right(), 95);
    EXPECT_LE(overBackground.left(), 104);
    EXPECT_EQ(bar.accessibleName(), "50%");
}

TEST_F(PercentBar, NarrowBarHasOneStepPerPixel)
{
    bar.resize(30, 10);
    bar.SetGradientColors({RGB(0, 0, 0), RGB(255, 255, 255)});
    bar.SetTextFormat("", 0);
    const QImage image = Paint(100);
    for (int x = 0; x < 30; ++x) {
        // Each column is its own step, because the 255-level difference is larger than the 30
        // columns; for example, x = 10 gives 10 * 255 / 30 = 85.
        const int level = x * 255 / 30;
        ASSERT_EQ(image.pixel(x, 5), qRgb(level, level, level)) << "column " << x;
    }
}

TEST_F(PercentBar, RampNeverHasMoreStepsThanTheLargestChannelDifference)
{
    // The largest channel difference is 4 in red, so the 200 columns get only four steps.
    bar.SetGradientColors({RGB(100, 100, 100), RGB(104, 102, 100)});
    bar.SetTextFormat("", 0);
    const QImage image = Paint(100);
    // Four steps of 50 pixels: channel steps of 1 in red, 0.5 (cut toward zero) in green.
    for (int x = 0; x < 200; ++x) {
        // For example, x = 120 gives j = 2: red is 102 and green is 100 + 1 = 101.
        const int j = x / 50;
        ASSERT_EQ(image.pixel(x, 15), qRgb(100 + j, 100 + j / 2, 100)) << "column " << x;
    }
}

// A padded last block takes the position past the top: the bar is full, every column of the
// ramp shows, and the percentage is the one computed. Coming from 99, as a transfer does.
TEST_F(PercentBar, PositionPastTheTopShowsAFullBarAndThePercentageAsComputed)
{
    for (int beyond : {101, 102, 250}) {
        SCOPED_TRACE(beyond);
        // Brings the bar to 99 first, then SetPos moves it past the top.
        Paint(99);
        bar.SetPos(beyond);
        const QImage image = Render(bar);
        for (int x = 0; x < 200; ++x)
            ASSERT_EQ(image.pixel(x, 0), Ramp(x).rgb()) << "column " << x;
        EXPECT_GT(CountColor(image, ToQColor(kOverBar)), 20);
        EXPECT_EQ(CountColor(image, ToQColor(kOverBackground)), 0);
        // With the range 0..100 the percentage equals the position, so 250 shows as "250%", while
        // value() stays at 100.
        EXPECT_EQ(bar.text(), QString("%1%").arg(beyond));
        EXPECT_EQ(bar.accessibleName(), bar.text());
        EXPECT_EQ(bar.value(), 100);
    }
    // Back within the range, by SetPos or by the plain value, the position is the one set.
    bar.SetPos(100);
    EXPECT_EQ(bar.text(), "100%");
    bar.SetPos(101);
    // After a position past the top, a plain setValue still replaces it in the text.
    bar.setValue(40);
    EXPECT_EQ(bar.text(), "40%");
    bar.SetPos(101);
    bar.SetPos(30);
    EXPECT_EQ(bar.text(), "30%");
    EXPECT_EQ(bar.accessibleName(), "30%");
}

TEST_F(PercentBar, PositionOutsideTheRangeShowsOnlyTheBackground)
{
    bar.setValue(40);
    bar.reset();   // the position is then below the range
    ASSERT_LT(bar.value(), bar.minimum());
    const QImage below = Render(bar);
    EXPECT_EQ(CountColor(below, ToQColor(kBackground)), 200 * 30);
    // When the position is outside the range, the accessible name is empty as well as the text.
    EXPECT_EQ(bar.accessibleName(), "");

    bar.setValue(40);
    bar.setRange(0, 30);   // a range that leaves the position outside
    EXPECT_EQ(CountColor(Render(bar), ToQColor(kBackground)), 200 * 30);
    EXPECT_EQ(bar.text(), "");
}

TEST_F(PercentBar, EmptyFormatOrNoModeShowsNoText)
{
    // Two cases: an empty format with the percent mode, and the usual format with mode 0. Either
    // one alone is enough to suppress the text.
    for (const auto& [format, mode] : {std::pair<QString, int>{"", PBS_TEXT_PERCENT}, {"%d%%", 0}}) {
        bar.SetTextFormat(format, mode);
        const QImage image = Paint(100);
        EXPECT_EQ(CountPixels(image, IsText), 0) << format.toStdString() << " " << mode;
        EXPECT_EQ(bar.accessibleName(), "");
    }
}

TEST_F(PercentBar, TextModesAndFormats)
{
    struct Case {
        QString format;
        int mode;
        int lo, hi, pos;
        QString text;
    };
    // Worked values: 200 of 0..300 is 66.6 percent, which is cut to 66; 150 in 100..200 is (150 -
    // 100) / (200 - 100) = 50 percent.
    const Case cases[] = {
        {"%d%%", PBS_TEXT_PERCENT, 0, 100, 42, "42%"},
        {"%d%%", PBS_TEXT_PERCENT, 0, 300, 200, "66%"},   // cut toward zero
        {"%d%%", PBS_TEXT_PERCENT, 100, 200, 150, "50%"},
        {"%d", PBS_TEXT_POSITION, 0, 1000, 640, "640"},
        {"Block %d", PBS_TEXT_POSITION, 0, 10, 3, "Block 3"},
        {"%03d", PBS_TEXT_POSITION, 0, 10, 7, "007"},
        {"done", PBS_TEXT_PERCENT, 0, 10, 7, "done"},
        // Not a format for one integer: nothing is read that was not given.
        {"%s", PBS_TEXT_PERCENT, 0, 100, 5, ""},
        {"%d %d", PBS_TEXT_POSITION, 0, 100, 5, ""},
        {"%n", PBS_TEXT_POSITION, 0, 100, 5, ""},
    };
    for (const Case& c : cases) {
        bar.SetTextFormat(c.format, c.mode);
        // The range is set before the value, so each case's position is set against its own range
        // rather than the previous case's.
        bar.setRange(c.lo, c.hi);
        bar.setValue(c.pos);
        EXPECT_EQ(bar.text(), c.text) << c.format.toStdString();
        EXPECT_EQ(bar.accessibleName(), c.text) << c.format.toStdString();
    }
}

TEST_F(PercentBar, EmptyRangeShowsOnlyTheBackground)
{
    // The lower and upper bounds are equal, leaving no span to take a percentage of; the bar shows
    // only the background and no text.
    bar.setRange(5, 5);
    bar.setValue(5);
    EXPECT_EQ(CountColor(Render(bar), ToQColor(kBackground)), 200 * 30);
    EXPECT_EQ(bar.text(), "");
}

TEST_F(PercentBar, BarColourWithoutASecondColourIsSolid)
{
    // A first argument of 0 gives a solid bar in the second argument's colour. Since RGB(0, 0, 0)
    // is also 0, black cannot be passed this way as the end colour.
    EXPECT_EQ(bar.SetBarColor(0, RGB(255, 0, 0)), CLR_DEFAULT);
    EXPECT_EQ(bar.m_gradientColors, (std::vector<COLORREF>{RGB(255, 0, 0), RGB(255, 0, 0)}));
    bar.SetTextFormat("", 0);
    EXPECT_EQ(CountColor(Paint(100), Qt::red), 200 * 30);

    // With two colours, the second argument becomes the gradient's first stop and the first
    // argument becomes its last stop.
    bar.SetBarColor(RGB(0, 255, 0), RGB(255, 0, 0));
    EXPECT_EQ(bar.m_gradientColors, (std::vector<COLORREF>{RGB(255, 0, 0), RGB(0, 255, 0)}));
    EXPECT_EQ(bar.SetBkColor(RGB(1, 2, 3)), CLR_DEFAULT);
    EXPECT_EQ(bar.m_crBackground, RGB(1, 2, 3));
}

TEST_F(PercentBar, SameTextColoursDrawTheTextOnce)
{
    // Both text colours are the same, so text in kOverBar must show on both sides of the halfway
    // edge.
    bar.m_crTextOverBackground = kOverBar;
    const QImage image = Paint(50);
    EXPECT_GT(CountColor(image, ToQColor(kOverBar), QRect(0, 0, 100, 30)), 0);
    EXPECT_GT(CountColor(image, ToQColor(kOverBar), QRect(100, 0, 100, 30)), 0);
}

TEST_F(PercentBar, ValueChangesRepaintTheBar)
{
    bar.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&bar));
    bar.setValue(30);
    // Lets the queued repaint run before the grab; a change of a single step must change the
    // pixels.
    QCoreApplication::processEvents();
    const QImage before = bar.grab().toImage();
    bar.setValue(31);
    QCoreApplication::processEvents();
    EXPECT_NE(bar.grab().toImage(), before);
    EXPECT_EQ(bar.accessibleName(), "31%");
}

// Records what reaches a device: one copy of a picture, or separate drawing operations.
class CountingEngine : public QPaintEngine {
public:
    // Each pixmap or image draw counts as a copy, and each other primitive counts as other. begin
    // and end always succeed, so a painter can open on the device.
    CountingEngine() : QPaintEngine(QPaintEngine::AllFeatures) {}
    bool begin(QPaintDevice*) override { return true; }
    bool end() override { return true; }
    void updateState(const QPaintEngineState&) override {}
    Type type() const override { return QPaintEngine::User; }
    void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override { ++copies; }
    void drawImage(const QRectF&, const QImage&, const QRectF&, Qt::ImageConversionFlags) override { ++copies; }
    void drawRects(const QRect*, int) override { ++other; }
    void drawRects(const QRectF*, int) override { ++other; }
    void drawLines(const QLine*, int) override { ++other; }
    void drawLines(const QLineF*, int) override { ++other; }
    void drawPath(const QPainterPath&) override { ++other; }
    void drawPolygon(const QPointF*, int, PolygonDrawMode) override { ++other; }
    void drawPolygon(const QPoint*, int, PolygonDrawMode) override { ++other; }
    void drawTextItem(const QPointF&, const QTextItem&) override { ++other; }
    void drawTiledPixmap(const QRectF&, const QPixmap&, const QPointF&) override { ++other; }
    int copies = 0;
    int other = 0;
};

class CountingDevice : public QPaintDevice {
public:
    // The device's only engine is the counting one; it is mutable because paintEngine is const.
    QPaintEngine* paintEngine() const override { return &engine; }
    mutable CountingEngine engine;

protected:
    // Describes a 200 x 30 device at ratio 1, matching the bar, and passes any other query to the
    // base class.
    int metric(PaintDeviceMetric metric) const override
    {
        switch (metric) {
        case PdmWidth: return 200;
        case PdmHeight: return 30;
        case PdmDepth: return 32;
        case PdmDpiX: case PdmDpiY: case PdmPhysicalDpiX: case PdmPhysicalDpiY: return 96;
        case PdmDevicePixelRatio: return 1;
        case PdmDevicePixelRatioScaled: return static_cast<int>(devicePixelRatioFScale());
        default: return QPaintDevice::metric(metric);
        }
    }
};

TEST_F(PercentBar, EveryPaintReachesTheScreenAsOneCopy)
{
    for (int position : {0, 37, 100}) {
        bar.setValue(position);
        CountingDevice device;
        // Renders with an empty region and no flags. The expectations below require the whole bar
        // to arrive as exactly one image or pixmap copy, with no separate fills or text.
        bar.render(&device, QPoint(), QRegion(), {});
        EXPECT_EQ(device.engine.copies, 1) << position;
        EXPECT_EQ(device.engine.other, 0) << position;
    }
}

}  // namespace
