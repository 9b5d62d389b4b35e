// A flat, owner-drawn push button that sits on the skin without a face of its own: the skin
// shows through, a raised 1-pixel frame and the hover colours appear while the mouse is over
// it, a sunken frame while it is pressed, and its icon changes with the hover state. The frame
// follows the corners of the plate the skin draws under the button, and so does the focus ring
// shown inside it when the focus came by the keyboard (not after a click); the caption keeps a
// margin from the icon and the edges, in a smaller size of its font when it would not fit. A
// click reaches the owner as the usual clicked() signal.
#pragma once

#include "platform/WinTypes.h"

#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <QPushButton>
#include <QSize>

class CSkinButton : public QPushButton {
    Q_OBJECT
public:
    explicit CSkinButton(QWidget* parent = nullptr);

    // Both icons by resource id (the same id twice for a single icon); 0, or 1 when an icon
    // cannot be read (both are then released). Repaints at once.
    int SetIcons(int hoverIconId, int normalIconId);
    // Index 0: background while hovered or pressed, 1: text then, 2: background otherwise,
    // 3: text otherwise. 0, or 3 (and no change) when the index, as a byte, is above 3.
    int SetColor(int index, COLORREF color, int repaint);
    // The parent's pixels become the background; they are captured again at the next paint.
    void SetTransparent(int repaint);
    // Sets the caption and keeps the accessible name equal to it.
    void SetText(const QString& text);
    // The corner radius of the skin's plate under the button, which the frame follows; 0 for
    // square corners.
    void SetFrameRadius(int radius);
    // The parent's art as it looks under a hovered or pressed button: the whole client area,
    // one image pixel per pixel. A null image: the same art as otherwise.
    void SetHoverArt(const QImage& art);

    // Whether the focus ring shows: the button has the focus and it came by the keyboard.
    bool FocusRingShown() const;

    // Where the caption is drawn, not pressed, and in which font; empty without a caption.
    QRect CaptionRect() const;
    QFont CaptionFont() const;

    bool m_bTransparent = false;
    bool m_bHover = false;
    bool m_bPressed = false;
    bool m_bDisabled = false;
    // The focus came by the keyboard, and no mouse press has come since.
    bool m_bKeyboardFocus = false;
    COLORREF m_colors[4];
    QIcon m_hIconHover;
    QSize m_sizeIconHover;
    QIcon m_hIconNormal;
    QSize m_sizeIconNormal;
    // The parent's pixels under the button, captured at the first paint after it was dropped.
    QPixmap m_bmpBackground;
    int m_nFrameRadius = 0;
    QImage m_hoverArt;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void SetHover(bool hover);
    void DropBackground();
    void PaintBackground(QPainter& painter);
    void PaintFrame(QPainter& painter);
    void PaintFocusRing(QPainter& painter);
    // The icon shown in the present state, and its size.
    QIcon ShownIcon(QSize* size) const;
    void PaintIcon(QPainter& painter);
    // The caption's area: the whole button, or right of the icon.
    QRect CaptionArea() const;
    void PaintCaption(QPainter& painter);
};
