// A progress bar that paints itself: a background in one colour, a bar whose colour gradient
// is laid over the whole width and uncovered up to the position, and a centred text (such as
// "42%") drawn in one colour over the bar and in another over the background, changing exactly
// at the bar's edge. Every paint is drawn off screen and reaches the screen in one copy.
#pragma once

#include "platform/WinTypes.h"

#include <QProgressBar>

#include <initializer_list>
#include <vector>

// Text modes of SetTextFormat (the control's style bits).
constexpr int PBS_TEXT_PERCENT = 0x100;
constexpr int PBS_TEXT_POSITION = 0x200;
constexpr int PBS_TEXT_MASK = 0x300;
// What the colour setters return, as the progress control's colour messages do.
constexpr COLORREF CLR_DEFAULT = 0xFF000000;

class CPercentProgressBar : public QProgressBar {
    Q_OBJECT
public:
    explicit CPercentProgressBar(QWidget* parent = nullptr);

    // The bar-colour message: the gradient becomes lParam then wParam (lParam again when
    // wParam is 0), a solid bar when both are the same. No repaint.
    COLORREF SetBarColor(WPARAM wParam, LPARAM lParam);
    // The background-colour message. No repaint.
    COLORREF SetBkColor(LPARAM lParam);
    // At least two colours, left to right. No repaint.
    void SetGradientColors(std::initializer_list<COLORREF> colors);
    // `mode` PBS_TEXT_PERCENT or PBS_TEXT_POSITION with a printf format for one integer; an
    // empty format or mode 0 shows no text.
    void SetTextFormat(const QString& format, int mode);

    // The position message. A position past the upper bound (a padded last block gives 101 %)
    // shows the bar full and the percentage as computed; QProgressBar::setValue would ignore it
    // and leave the bar where it was.
    void SetPos(int pos);

    // The text the bar shows now (empty when none), also its accessible name.
    QString text() const override;

    std::vector<COLORREF> m_gradientColors;
    COLORREF m_crBackground;
    COLORREF m_crTextOverBar;
    COLORREF m_crTextOverBackground;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void UpdateAccessibleName();
    // The position as last set: value(), or the one past the upper bound that SetPos was given.
    int Position() const;

    int m_nTextMode = 0;
    // Set by SetPos to a position past the upper bound, while value() holds that bound; 0 when
    // none. Any other change of the value clears it.
    int m_nPosBeyond = 0;
    QString m_strFormat;
};
