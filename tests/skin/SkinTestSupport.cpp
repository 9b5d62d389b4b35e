/*
 * Pixel helpers for the skin tests: Render paints a widget into an RGB32 image, and CountPixels,
 * CountColor and BoundsOf scan such images, comparing whole QRgb values.
 */
#include "tests/skin/SkinTestSupport.h"

#include <QWidget>

QImage Render(QWidget& widget, qreal ratio)
{
    // A ratio of 1.5 on a 10 x 7 widget gives 15 x 11 device pixels (10.5 rounds up); the device
    // pixel ratio lets render keep drawing in widget coordinates.
    QImage image((QSizeF(widget.size()) * ratio).toSize(), QImage::Format_RGB32);
    image.setDevicePixelRatio(ratio);
    // Black first, so anything the widget leaves unpainted reads as black.
    image.fill(Qt::black);
    widget.render(&image);
    return image;
}

int CountPixels(const QImage& image, const std::function<bool(QRgb)>& match, QRect area)
{
    if (area.isEmpty())
        area = image.rect();
    int count = 0;
    // Inclusive bounds: QRect's right() and bottom() are the last pixel, not one past it.
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x)
            count += match(image.pixel(x, y)) ? 1 : 0;
    }
    return count;
}

int CountColor(const QImage& image, QColor color, QRect area)
{
    const QRgb wanted = color.rgb();
    return CountPixels(image, [wanted](QRgb pixel) { return pixel == wanted; }, area);
}

QRect BoundsOf(const QImage& image, QColor color)
{
    QRect bounds;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (image.pixel(x, y) == color.rgb())
                bounds |= QRect(x, y, 1, 1);
        }
    }
    return bounds;
}

QFont CrispFont(int pixelSize)
{
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(pixelSize);
    font.setBold(true);
    font.setStyleStrategy(QFont::NoAntialias);
    font.setHintingPreference(QFont::PreferFullHinting);
    return font;
}
