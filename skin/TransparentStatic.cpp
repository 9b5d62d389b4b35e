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
    if (m_elide != Qt::ElideNone)
        setToolTip(text);
    if (parentWidget() != nullptr)
        parentWidget()->repaint(geometry());
    else
        repaint();
}

void CTransparentStatic::SetElideMode(Qt::TextElideMode mode)
{
    m_elide = mode;
    SetText(text());
}

QRect CTransparentStatic::TextRect() const
{
    return contentsRect().adjusted(kTextMargin, 0, -kTextMargin, 0);
}

QString CTransparentStatic::ShownText() const
{
    if (m_elide == Qt::ElideNone)
        return text();
    return fontMetrics().elidedText(text(), m_elide, TextRect().width());
}

void CTransparentStatic::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setFont(font());
    painter.setPen(ToQColor(m_crText));
    const int flags = static_cast<int>(alignment()) | (wordWrap() ? Qt::TextWordWrap : 0);
    painter.drawText(TextRect(), flags, ShownText());
}
