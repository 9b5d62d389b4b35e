/*
 * Implements the label: SetText stores the text as both caption and accessible name and has the
 * parent repaint the area under the label. paintEvent then draws only the text, shortened when an
 * elide mode is set, inside the margins.
 */
#include "skin/TransparentStatic.h"

#include "skin/ColorRef.h"

#include <QAccessible>
#include <QPainter>

CTransparentStatic::CTransparentStatic(QWidget* parent) : QLabel(parent)
{
    setAutoFillBackground(false);
}

void CTransparentStatic::SetText(const QString& text)
{
    // Compared with the old accessible name before it is replaced, so setting the same text again
    // sends no name change.
    const bool changed = text != accessibleName();
    setText(text);
    setAccessibleName(text);
    // Qt 6.4 tells a screen reader nothing of a new accessible name; a listener must hear the
    // status line and the notice change.
    if (changed) {
        QAccessibleEvent renamed(this, QAccessible::NameChanged);
        QAccessible::updateAccessibility(&renamed);
    }
    if (m_elide != Qt::ElideNone)
        setToolTip(text);
    // The label fills no background, so the parent repaints the skin under it first; without this
    // a shorter text would leave pixels of the longer one.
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
    // The width is the label's contents less both margins, so a label 100 pixels wide elides its
    // text to 80.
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
