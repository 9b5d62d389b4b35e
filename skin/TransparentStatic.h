// A text label that draws only its text, in a colour of the owner's choice, over whatever its
// parent paints (the skin). On every text change the parent repaints the area under the label
// at once, so a shorter text leaves no trace of the longer one.
#pragma once

#include "platform/WinTypes.h"

#include <QLabel>

class CTransparentStatic : public QLabel {
    Q_OBJECT
public:
    explicit CTransparentStatic(QWidget* parent = nullptr);

    // Stores the text, keeps the accessible name equal to it and repaints the parent under
    // the label. Use this rather than QLabel::setText, which does neither.
    void SetText(const QString& text);

    // Read at every paint; a change shows at the next repaint.
    COLORREF m_crText = RGB(255, 255, 255);

protected:
    void paintEvent(QPaintEvent* event) override;
};
