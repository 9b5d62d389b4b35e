// The base of a skinned window: it paints a bitmap (the skin) as its background, can be
// dragged by any point of its client area, and can make one colour see-through so that the
// skin's outline becomes the window's shape.
#pragma once

#include "platform/WinTypes.h"
#include "skin/KeyedPicture.h"

#include <QDialog>
#include <QImage>
#include <QPoint>

class QPainter;

constexpr int SKIN_DRAW_TOPLEFT = 0;
constexpr int SKIN_DRAW_TILE = 1;
constexpr int SKIN_DRAW_CENTER = 2;
constexpr int SKIN_DRAW_STRETCH = 3;
constexpr int SKIN_DRAW_FIT_WINDOW = 4;

class CSkinDialog : public QDialog {
    Q_OBJECT
public:
    explicit CSkinDialog(QWidget* parent = nullptr);

    // The skin bitmap with this resource id; 1, or 0 when there is none (the window is then
    // left without a skin).
    int LoadSkinBitmap(int resourceId);
    // Replaces the skin (a null image only removes it) and repaints; never resizes the window.
    // Returns 1.
    int SetSkinBitmap(const QImage& bitmap);
    // SKIN_DRAW_FIT_WINDOW with a skin set also resizes the window to the skin.
    void SetDrawMode(int mode);
    void SetDragMove(int flag);
    // With `enable`, every pixel of exactly `color` that the skin paints is see-through and
    // click-through; without, the window is rectangular again. 1. Call it before the window
    // is first shown: a compositor shows the see-through pixels only on a window that has
    // been translucent from its creation (the window's shape works at any time).
    int SetTransparentColor(COLORREF color, int enable);

    // Paints the skin as the draw mode places it in a client area of `client`.
    void PaintSkin(QPainter& painter, const QSize& client) const;

    int m_bDragMove = 1;
    QImage m_hSkinBitmap;
    int m_nBitmapWidth = 0;
    int m_nBitmapHeight = 0;
    int m_nDrawMode = SKIN_DRAW_TOPLEFT;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void UpdateShape();

    bool m_bColorKey = false;
    // The skin as painted, with its see-through parts; null without a colour key.
    CKeyedPicture m_keyed;
    COLORREF m_crColorKey = 0;
    // A drag that the window system does not carry out: where it started.
    bool m_bManualMove = false;
    QPoint m_ptDragOffset;
};

