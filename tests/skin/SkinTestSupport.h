// Helpers of the skinned-widget tests: exact renderings and pixel counts.
#pragma once

#include <QColor>
#include <QFont>
#include <QImage>
#include <QRect>

#include <functional>

class QWidget;

// The widget and its children as painted, one RGB32 pixel per device pixel of `ratio`.
QImage Render(QWidget& widget, qreal ratio = 1);
// Pixels of `area` (all of the image when empty) for which `match` holds.
int CountPixels(const QImage& image, const std::function<bool(QRgb)>& match, QRect area = QRect());
int CountColor(const QImage& image, QColor color, QRect area = QRect());
// The smallest rectangle holding every pixel of `color`; empty when there is none.
QRect BoundsOf(const QImage& image, QColor color);
// A bold face without antialiasing, so that text pixels have the pen's exact colour.
QFont CrispFont(int pixelSize);
