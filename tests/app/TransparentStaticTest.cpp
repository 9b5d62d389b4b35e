/*
 * Tests CTransparentStatic, a label drawn straight over its parent's painting. A parent that fills
 * itself blue gives a known background, and each test renders the parent to an image and counts
 * the pixels inside the label's box that are not that blue. The fixture turns antialiasing off, so
 * every text pixel is exactly the text colour with no blended edges. The tests cover white text by
 * default, clearing longer old text, colour changes, middle elision that keeps the whole text in
 * the tooltip and accessible name, and margins at both edges.
 */
#include "skin/TransparentStatic.h"

#include <QImage>
#include <QPainter>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

// A parent that paints a pattern, as the skin would, and counts its paints.
class PatternParent : public QWidget {
public:
    PatternParent() { resize(200, 60); }
    // Counts paintEvent calls, so a test can tell whether setting text made the parent repaint.
    int paints = 0;

protected:
    void paintEvent(QPaintEvent*) override
    {
        ++paints;
        QPainter painter(this);
        painter.fillRect(rect(), QColor(0, 0, 255));
    }
};

QImage Render(QWidget& widget)
{
    QImage image(widget.size(), QImage::Format_RGB32);
    // render paints the parent together with its children, so the label's text lands over the blue
    // in one image.
    widget.render(&image);
    return image;
}

// Pixels of the label's area that are not the parent's blue.
int TextPixels(const QImage& image, const QRect& area)
{
    int count = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x)
            count += image.pixel(x, y) != qRgb(0, 0, 255);
    }
    return count;
}

class TransparentLabel : public testing::Test {
protected:
    TransparentLabel()
    {
        label = new CTransparentStatic(&parent);
        label->setGeometry(10, 10, 180, 40);
        QFont font = label->font();
        // With antialiasing off, the exact colour comparisons in the tests hold.
        font.setStyleStrategy(QFont::NoAntialias);
        font.setPixelSize(20);
        label->setFont(font);
        parent.show();
        // The parent must be shown and exposed before a test can count its repaints.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&parent));
    }
    PatternParent parent;
    CTransparentStatic* label;
};

TEST_F(TransparentLabel, DrawsWhiteTextOverTheParentAndNothingElse)
{
    label->SetText("WWWW");
    const QImage image = Render(parent);
    int white = 0;
    int other = 0;
    for (int y = 10; y < 50; ++y) {
        for (int x = 10; x < 190; ++x) {
            const QRgb pixel = image.pixel(x, y);
            white += pixel == qRgb(255, 255, 255);
            // Any pixel that is neither white nor blue would mean the label painted a background
            // of its own or blended its colours.
            other += pixel != qRgb(255, 255, 255) && pixel != qRgb(0, 0, 255);
        }
    }
    EXPECT_GT(white, 20);
    EXPECT_EQ(other, 0);
}

TEST_F(TransparentLabel, ShorterTextLeavesNoTraceAndRepaintsTheParent)
{
    label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    label->SetText("WWWWWWWW");
    const int paintsBefore = parent.paints;
    label->SetText("W");
    // paints is read straight after SetText, without waiting for events, so the parent has to
    // repaint within that call.
    EXPECT_GT(parent.paints, paintsBefore) << "the parent repaints under the label at once";
    const QImage image = Render(parent);
    // Left-aligned, a single 20-pixel W stays within the first 40 columns, so columns 60 to 189
    // must be back to pure blue.
    EXPECT_EQ(TextPixels(image, QRect(60, 10, 130, 40)), 0);
    EXPECT_GT(TextPixels(image, QRect(10, 10, 40, 40)), 0);
    EXPECT_EQ(label->accessibleName(), "W");
}

TEST_F(TransparentLabel, ColourChangeShowsAtTheNextPaint)
{
    label->SetText("WWWW");
    label->m_crText = RGB(255, 0, 0);
    const QImage image = Render(parent);
    int red = 0;
    for (int y = 10; y < 50; ++y) {
        for (int x = 10; x < 190; ++x)
            red += image.pixel(x, y) == qRgb(255, 0, 0);
    }
    EXPECT_GT(red, 20);
}

// A path too long for its line shows both ends around "…"; the whole path is in the tooltip
// and the accessible name. A text that fits is drawn as it is.
TEST_F(TransparentLabel, ElidedTextShowsBothEndsAndKeepsTheWholeInTooltipAndName)
{
    label->SetElideMode(Qt::ElideMiddle);
    const QString path = "/home/technician/firmware/releases/2026/box-13F1/image-final.bin";
    label->SetText(path);
    const QString shown = label->ShownText();
    EXPECT_TRUE(shown.contains(QChar(0x2026))) << shown.toStdString();
    EXPECT_TRUE(shown.startsWith("/h")) << shown.toStdString();
    EXPECT_TRUE(shown.endsWith(".bin")) << shown.toStdString();
    // The elided text, measured with the label's own font, must fit within the width of TextRect.
    EXPECT_LE(label->fontMetrics().horizontalAdvance(shown), label->TextRect().width());
    EXPECT_EQ(label->toolTip(), path);
    EXPECT_EQ(label->accessibleName(), path);

    label->SetText("/d/x.bin");
    EXPECT_EQ(label->ShownText(), "/d/x.bin");
    EXPECT_EQ(label->toolTip(), "/d/x.bin");
}

// Text stays clear of the label's left and right edges whatever its alignment.
TEST_F(TransparentLabel, TextKeepsAMarginFromTheEdges)
{
    const int margin = CTransparentStatic::kTextMargin;
    const QRect box = label->geometry();
    for (Qt::Alignment side : {Qt::AlignLeft, Qt::AlignRight}) {
        label->setAlignment(side | Qt::AlignVCenter);
        // Twenty W's at 20 pixels are wider than the 180-pixel label, so the text runs past both
        // edges unless the margin holds it back.
        label->SetText("WWWWWWWWWWWWWWWWWWWW");   // wider than the label
        const QImage image = Render(parent);
        EXPECT_EQ(TextPixels(image, QRect(box.left(), box.top(), margin, box.height())), 0);
        // box.right() is inclusive, so adding 1 starts the right-hand strip exactly kTextMargin
        // pixels from the edge.
        EXPECT_EQ(TextPixels(image, QRect(box.right() - margin + 1, box.top(), margin, box.height())), 0);
        EXPECT_GT(TextPixels(image, box.adjusted(margin, 0, -margin, 0)), 0);
    }
}

}  // namespace
