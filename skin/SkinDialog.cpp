#include "skin/SkinDialog.h"

#include "skin/ColorRef.h"
#include "skin/ResourcePaths.h"

#include <QMouseEvent>
#include <QPainter>
#include <QWindow>

CSkinDialog::CSkinDialog(QWidget* parent) : QDialog(parent) {}

int CSkinDialog::LoadSkinBitmap(int resourceId)
{
    const QImage bitmap(BitmapResourcePath(resourceId));
    SetSkinBitmap(bitmap);
    return bitmap.isNull() ? 0 : 1;
}

int CSkinDialog::SetSkinBitmap(const QImage& bitmap)
{
    m_hSkinBitmap = bitmap;
    m_nBitmapWidth = bitmap.width();
    m_nBitmapHeight = bitmap.height();
    update();
    UpdateShape();
    return 1;
}

void CSkinDialog::SetDrawMode(int mode)
{
    m_nDrawMode = mode;
    update();
    UpdateShape();
    if (mode != SKIN_DRAW_FIT_WINDOW || m_hSkinBitmap.isNull())
        return;
    const QSize skin(m_nBitmapWidth, m_nBitmapHeight);
    // A window of fixed size stays fixed, at the skin's size.
    if (minimumSize() == maximumSize())
        setFixedSize(skin);
    else
        resize(skin);
}

void CSkinDialog::SetDragMove(int flag)
{
    m_bDragMove = flag;
}

int CSkinDialog::SetTransparentColor(COLORREF color, int enable)
{
    m_bColorKey = enable != 0;
    m_crColorKey = color;
    // A translucent top-level, so that a compositor shows the key pixels' zero alpha; it
    // stays so without the key, whose picture then paints every pixel opaque.
    if (m_bColorKey && isWindow())
        setAttribute(Qt::WA_TranslucentBackground);
    UpdateShape();
    update();
    return 1;
}

void CSkinDialog::PaintSkin(QPainter& painter, const QSize& client) const
{
    if (m_hSkinBitmap.isNull())
        return;
    const int width = client.width();
    const int height = client.height();
    switch (m_nDrawMode) {
    case SKIN_DRAW_TOPLEFT:
    case SKIN_DRAW_FIT_WINDOW:
        painter.drawImage(QPoint(0, 0), m_hSkinBitmap);
        break;
    case SKIN_DRAW_TILE:
        for (int y = 0; y < height; y += m_nBitmapHeight) {
            for (int x = 0; x < width; x += m_nBitmapWidth)
                painter.drawImage(QPoint(x, y), m_hSkinBitmap);
        }
        break;
    case SKIN_DRAW_CENTER:
        painter.drawImage(QPoint((width - m_nBitmapWidth) >> 1, (height - m_nBitmapHeight) >> 1),
                          m_hSkinBitmap);
        break;
    case SKIN_DRAW_STRETCH:
        painter.drawImage(QRect(0, 0, width, height), m_hSkinBitmap);
        break;
    default:
        break;
    }
}

void CSkinDialog::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    if (m_keyed.isNull()) {
        // A window that was made translucent for a colour key has no background of its own.
        if (testAttribute(Qt::WA_TranslucentBackground))
            painter.fillRect(rect(), palette().color(backgroundRole()));
        PaintSkin(painter, size());
        return;
    }
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.drawImage(QPoint(0, 0), m_keyed.Painted());
}

void CSkinDialog::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    if (!m_hSkinBitmap.isNull())
        update();
    UpdateShape();
}

// The shape and the see-through painting come from one picture: the skin as painted over the
// window's background, in window coordinates, so that both fit the bitmap pixel for pixel at
// any scale of the screen.
void CSkinDialog::UpdateShape()
{
    if (!m_bColorKey) {
        m_keyed = CKeyedPicture();
        clearMask();
        return;
    }
    QImage picture(size(), QImage::Format_RGB32);
    picture.fill(palette().color(backgroundRole()));
    {
        QPainter painter(&picture);
        PaintSkin(painter, size());
    }
    m_keyed = CKeyedPicture(picture, ToQColor(m_crColorKey).rgb());
    if (m_keyed.Shape() == QRegion(rect()))
        clearMask();
    else
        setMask(m_keyed.Shape());
}

void CSkinDialog::mousePressEvent(QMouseEvent* event)
{
    if (m_bDragMove && event->button() == Qt::LeftButton) {
        QWindow* window = windowHandle();
        // Window systems without a move request (no window manager) get a move of our own.
        m_bManualMove = window == nullptr || !window->startSystemMove();
        m_ptDragOffset = event->globalPosition().toPoint() - pos();
    }
    QDialog::mousePressEvent(event);
}

void CSkinDialog::mouseMoveEvent(QMouseEvent* event)
{
    if (m_bManualMove && (event->buttons() & Qt::LeftButton))
        move(event->globalPosition().toPoint() - m_ptDragOffset);
    QDialog::mouseMoveEvent(event);
}

void CSkinDialog::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        m_bManualMove = false;
    QDialog::mouseReleaseEvent(event);
}
