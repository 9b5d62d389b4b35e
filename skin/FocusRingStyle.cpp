/*
 * Wraps the platform style so that, after the base style has drawn a line edit's panel, a push
 * button, a check box, a shaped frame, a combo box or a tool button, a 2-pixel rounded ring is
 * stroked over the same rectangle. The ring is drawn only while that widget has the focus. Each of
 * the three overrides calls the proxied style first, so the ring lies on top of the finished
 * control.
 */
#include "skin/FocusRingStyle.h"

#include <QPainter>
#include <QStyleOption>
#include <QWidget>

namespace {

constexpr int kRingWidth = 2;
constexpr qreal kRingRadius = 3;
// Dark enough to stand 3:1 from the window's and the buttons' light faces.
constexpr int kRingDarkness = 150;

}  // namespace

CFocusRingStyle::CFocusRingStyle() : QProxyStyle() {}

void CFocusRingStyle::DrawRing(const QStyleOption* option, QPainter* painter, const QWidget* widget) const
{
    if (widget == nullptr || !widget->hasFocus())
        return;
    // Saved and restored so that the antialiasing, the empty brush and the thick pen do not leak
    // into what the base style draws next.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setBrush(Qt::NoBrush);
    painter->setPen(QPen(option->palette.color(QPalette::Highlight).darker(kRingDarkness), kRingWidth));
    // A stroke is centred on its path, so the rectangle is pulled in by half the width (1 pixel).
    // The 2-pixel ring then ends exactly at the option rectangle's edges instead of spilling half
    // outside it.
    const qreal half = kRingWidth / 2.0;
    painter->drawRoundedRect(QRectF(option->rect).adjusted(half, half, -half, -half), kRingRadius, kRingRadius);
    painter->restore();
}

void CFocusRingStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                                    const QWidget* widget) const
{
    QProxyStyle::drawPrimitive(element, option, painter, widget);
    if (element == PE_PanelLineEdit)
        DrawRing(option, painter, widget);
}

void CFocusRingStyle::drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                                  const QWidget* widget) const
{
    QProxyStyle::drawControl(element, option, painter, widget);
    if (element == CE_PushButton || element == CE_CheckBox || element == CE_ShapedFrame)
        DrawRing(option, painter, widget);
}

void CFocusRingStyle::drawComplexControl(ComplexControl control, const QStyleOptionComplex* option,
                                         QPainter* painter, const QWidget* widget) const
{
    QProxyStyle::drawComplexControl(control, option, painter, widget);
    if (control == CC_ComboBox || control == CC_ToolButton)
        DrawRing(option, painter, widget);
}
