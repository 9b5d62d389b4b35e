#include "skin/TransparentStatic.h"

#include "skin/ColorRef.h"

#include <QPainter>

CTransparentStatic::CTransparentStatic(QWidget* parent) : QLabel(parent)
{
    setAutoFillBackground(false);
}

void CTransparentStatic::SetText(const QString& text)
{
    setText(text);
    setAccessibleName(text);
    if (parentWidget() != nullptr)
        parentWidget()->repaint(geometry());
    else
        repaint();
}

void CTransparentStatic::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setFont(font());
    painter.setPen(ToQColor(m_crText));
    const int flags = static_cast<int>(alignment()) | (wordWrap() ? Qt::TextWordWrap : 0);
    painter.drawText(contentsRect(), flags, text());
}
