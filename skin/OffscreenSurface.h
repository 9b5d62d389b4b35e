// A drawing surface that stands in for the real one during a paint: everything is drawn into
// an off-screen bitmap of the area being painted, and the finished picture reaches the target
// in one copy when the surface closes, so the layers of a paint never show one by one.
#pragma once

#include <QPainter>
#include <QPixmap>
#include <QRect>

class COffscreenSurface {
public:
    // Opens over a painter that is active on the target; `clipBox` is the area that needs
    // painting (a paint event's rectangle), in the target's logical coordinates. Vector
    // targets (printers, recorded pictures) are drawn on directly: buffering them would turn
    // their drawing into a bitmap.
    COffscreenSurface(QPainter& target, const QRect& clipBox);
    // Copies the picture to the target (off-screen) or gives the target's painter back.
    ~COffscreenSurface();
    COffscreenSurface(const COffscreenSurface&) = delete;
    COffscreenSurface& operator=(const COffscreenSurface&) = delete;

    // The painter to draw with, in the target's logical coordinates.
    QPainter& Painter() { return m_bOffscreen ? m_painter : *m_pTarget; }
    QPainter* operator->() { return &Painter(); }

    QPixmap m_bitmap;
    QPainter* m_pTarget;
    QRect m_rect;
    bool m_bOffscreen = false;

private:
    QPainter m_painter;
};
