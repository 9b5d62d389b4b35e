// The progress bar's gradient: colours laid over a whole extent of a rectangle's width, of
// which only a visible part is filled, so a growing bar uncovers one fixed picture.
#pragma once

#include "platform/WinTypes.h"

#include <QRect>

#include <vector>

class QPainter;

// x0..x1, measured from the left edge of the rectangle.
struct Extent {
    int x0;
    int x1;
};

// Colours c0..c(n-1) share `whole` in n-1 equal segments, each a ramp from one colour to the
// next; only `visible` is filled, over the rectangle's full height. Fewer than two colours
// fill nothing.
void FillGradient(QPainter& painter, const QRect& rect, const std::vector<COLORREF>& colors,
                  Extent whole, Extent visible);

// One ramp from `from` to `to` over `segment`, filled only inside `visible`: as many solid
// steps as the largest channel difference, but never more than the segment's pixels.
void FillRamp(QPainter& painter, const QRect& rect, COLORREF from, COLORREF to, Extent segment,
              Extent visible);
