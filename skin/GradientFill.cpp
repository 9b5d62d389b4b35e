/*
 * Fills the progress bar's gradient as runs of solid colour. FillGradient splits the whole extent
 * into equal segments, one for each pair of neighbouring colours, and hands each segment to
 * FillRamp together with its visible part. FillRamp cuts the segment into steps and fills only the
 * columns inside the visible extent, so each column's colour depends on the whole extent and never
 * on how much of it is shown.
 */
#include "skin/GradientFill.h"

#include "skin/ColorRef.h"

#include <QPainter>

#include <algorithm>
#include <cstdlib>

namespace {

// Coordinates are cut toward zero, as the bar's own arithmetic does.
int Cut(double value)
{
    return static_cast<int>(value);
}

BYTE Channel(int from, int difference, int step, int steps)
{
    // Truncation toward zero also applies to falling channels: from 200 with a difference of -200
    // over 3 steps, step 1 gives 200 + (-66) = 134. Step j takes j/steps of the difference, so the
    // last step stops one step short of `to`.
    return static_cast<BYTE>(from + Cut(static_cast<double>(step) * difference / steps));
}

void FillColumns(QPainter& painter, const QRect& rect, int x0, int x1, QColor color)
{
    if (x1 > x0)
        painter.fillRect(QRect(rect.left() + x0, rect.top(), x1 - x0, rect.height()), color);
}

}  // namespace

void FillRamp(QPainter& painter, const QRect& rect, COLORREF from, COLORREF to, Extent segment,
              Extent visible)
{
    const int dR = GetRValue(to) - GetRValue(from);
    const int dG = GetGValue(to) - GetGValue(from);
    const int dB = GetBValue(to) - GetBValue(from);
    const int length = segment.x1 - segment.x0;
    int steps = std::max({std::abs(dR), std::abs(dG), std::abs(dB)});
    // Example: from black to (200,100,0) over 50 pixels asks for 200 steps, capped at 50, each one
    // pixel wide, with red rising by 4 per step.
    steps = std::min(steps, length);
    if (steps <= 0)
        steps = 1;
    for (int j = 0; j < steps; ++j) {
        const int start = segment.x0 + Cut(static_cast<double>(j) * length / steps);
        // The last step ends at the segment's own end, so truncation leaves no column unfilled.
        const int end = j + 1 == steps ? segment.x1
                                       : segment.x0 + Cut(static_cast<double>(j + 1) * length / steps);
        if (end < visible.x0)
            continue;
        const int cutStart = std::max(start, visible.x0);
        const int cutEnd = std::min(end, visible.x1);
        const QColor color(Channel(GetRValue(from), dR, j, steps), Channel(GetGValue(from), dG, j, steps),
                           Channel(GetBValue(from), dB, j, steps));
        FillColumns(painter, rect, cutStart, cutEnd, color);
        if (cutEnd >= visible.x1)
            return;
    }
}

void FillGradient(QPainter& painter, const QRect& rect, const std::vector<COLORREF>& colors,
                  Extent whole, Extent visible)
{
    const int count = static_cast<int>(colors.size());
    if (count < 2)
        return;
    // Example: three colours over 0..100 give a share of 50, so the segments are 0..50 and
    // 50..100.
    const double share = static_cast<double>(whole.x1 - whole.x0) / (count - 1);
    for (int i = 0; i + 1 < count; ++i) {
        const int start = whole.x0 + Cut(i * share);
        const int end = i + 2 == count ? whole.x1 : whole.x0 + Cut((i + 1) * share);
        if (end < visible.x0)
            continue;
        const Extent cut{std::max(start, visible.x0), std::min(end, visible.x1)};
        // The ramp gets the full segment and not its visible cut, so each column keeps the colour
        // it has in a full bar.
        FillRamp(painter, rect, colors[i], colors[i + 1], Extent{start, end}, cut);
        if (cut.x1 == visible.x1)
            return;
    }
}
