#include "skin/ButtonFrame.h"

#include <QPainter>
#include <QPainterPath>
#include <QPolygon>

namespace {

void DrawSquareFrame(QPainter& painter, const ButtonFrame& f)
{
    const QRect& r = f.bounds;
    painter.fillRect(QRect(r.left(), r.top(), r.width() - 1, 1), f.topLeft);
    painter.fillRect(QRect(r.left(), r.top(), 1, r.height() - 1), f.topLeft);
    painter.fillRect(QRect(r.right(), r.top(), 1, r.height()), f.bottomRight);
    painter.fillRect(QRect(r.left(), r.bottom(), r.width(), 1), f.bottomRight);
}

// The outline through the centres of the outer pixels, drawn whole in the bottom-right colour,
// then again in the top-left colour over the half above the diagonal from the bottom-left to
// the top-right corner.
void DrawRoundedFrame(QPainter& painter, const ButtonFrame& f)
{
    QPainterPath outline;
    outline.addRoundedRect(QRectF(f.bounds).adjusted(0.5, 0.5, -0.5, -0.5), f.cornerRadius, f.cornerRadius);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(f.bottomRight, 1));
    painter.drawPath(outline);
    const QRect& r = f.bounds;
    painter.setClipRegion(QRegion(QPolygon({r.topLeft(), r.topRight() + QPoint(1, 0), r.bottomLeft() + QPoint(0, 1)})));
    painter.setPen(QPen(f.topLeft, 1));
    painter.drawPath(outline);
    painter.restore();
}

}  // namespace

void DrawButtonFrame(QPainter& painter, const ButtonFrame& frame)
{
    if (frame.cornerRadius <= 0)
        DrawSquareFrame(painter, frame);
    else
        DrawRoundedFrame(painter, frame);
}
