// The platform's style with a focus ring that can be seen: a 2-pixel rounded ring in a dark
// shade of the selection colour around the control that has the focus (push and tool
// buttons, lists, line edits, check boxes, lists of files), where the plain style shows a
// hairline of nearly the face's colour. The skinned buttons draw their own ring.
#pragma once

#include <QProxyStyle>

class CFocusRingStyle : public QProxyStyle {
    Q_OBJECT
public:
    CFocusRingStyle();

    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget) const override;
    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override;
    void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                            const QWidget* widget) const override;

private:
    // The ring over `rect` when `widget` is the one that has the focus.
    void DrawRing(const QStyleOption* option, QPainter* painter, const QWidget* widget) const;
};
