// The 1-pixel frame of a skinned button, drawn in one place for every frame a button shows
// (raised while hovered, sunken while pressed; a keyboard focus frame can be drawn the same way,
// inset): top and left in one colour, bottom and right in the other, along the button's plate,
// square or with rounded corners.
#pragma once

#include <QColor>
#include <QRect>

class QPainter;

struct ButtonFrame {
    QRect bounds;        // the frame's outer pixels
    int cornerRadius;    // 0: square corners, pixel-exact
    QColor topLeft;
    QColor bottomRight;
};

void DrawButtonFrame(QPainter& painter, const ButtonFrame& frame);
