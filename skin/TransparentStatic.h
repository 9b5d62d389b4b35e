// A text label that draws only its text, in a colour of the owner's choice, over whatever its
// parent paints (the skin). On every text change the parent repaints the area under the label
// at once, so a shorter text leaves no trace of the longer one. The text keeps a margin from
// the label's left and right edges, which sit on the edges of the skin's panels.
#pragma once

#include "platform/WinTypes.h"

#include <QLabel>

class CTransparentStatic : public QLabel {
    Q_OBJECT
public:
    explicit CTransparentStatic(QWidget* parent = nullptr);

    // Stores the text, keeps the accessible name equal to it (a change is announced to screen
    // readers) and repaints the parent under the label. Use this rather than QLabel::setText,
    // which does none of it.
    void SetText(const QString& text);

    // With a mode other than Qt::ElideNone, a text too long for the label is drawn shortened
    // there with "…", and the whole text is the label's tooltip (and its accessible name).
    void SetElideMode(Qt::TextElideMode mode);
    // The text as drawn.
    QString ShownText() const;
    // Where the text is drawn: the label less its margins.
    QRect TextRect() const;

    static constexpr int kTextMargin = 10;

    // Read at every paint; a change shows at the next repaint.
    COLORREF m_crText = RGB(255, 255, 255);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Qt::TextElideMode m_elide = Qt::ElideNone;
};
