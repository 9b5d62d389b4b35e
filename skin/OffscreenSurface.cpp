/*
 * Opens in one of two ways. Over a vector target it passes drawing straight through, saving the
 * target painter's state and restoring it on close. Otherwise it opens a pixmap at the target's
 * pixel density, with its own painter translated so that callers keep the target's coordinates,
 * and the destructor copies that pixmap onto the clip box.
 */
#include "skin/OffscreenSurface.h"

#include <QPaintDevice>

namespace {

bool IsVectorDevice(const QPaintDevice* device)
{
    const int type = device->devType();
    return type == QInternal::Printer || type == QInternal::Picture;
}

}  // namespace

COffscreenSurface::COffscreenSurface(QPainter& target, const QRect& clipBox)
    : m_pTarget(&target), m_rect(clipBox)
{
    if (IsVectorDevice(target.device())) {
        m_pTarget->save();
        return;
    }
    const qreal ratio = target.device()->devicePixelRatioF();
    // At the target's own pixel density, so that text and edges stay sharp on dense screens.
    m_bitmap = QPixmap((QSizeF(m_rect.size()) * ratio).toSize().expandedTo(QSize(1, 1)));
    m_bitmap.setDevicePixelRatio(ratio);
    m_bitmap.fill(Qt::black);
    m_painter.begin(&m_bitmap);
    m_painter.translate(-m_rect.topLeft());
    m_painter.setFont(target.font());
    m_painter.setPen(target.pen());
    m_bOffscreen = true;
}

COffscreenSurface::~COffscreenSurface()
{
    if (!m_bOffscreen) {
        m_pTarget->restore();
        return;
    }
    m_painter.end();
    if (!m_rect.isEmpty()) {
        m_pTarget->save();
        // Source mode replaces the target's pixels with the buffer's instead of blending over
        // them.
        m_pTarget->setCompositionMode(QPainter::CompositionMode_Source);
        m_pTarget->drawPixmap(m_rect.topLeft(), m_bitmap);
        m_pTarget->restore();
    }
}
