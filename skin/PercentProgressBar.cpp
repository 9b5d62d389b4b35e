/*
 * Keeps a QProgressBar's value together with one position past its maximum. It turns that position
 * into a caption through a checked printf format and paints the background, the gradient bar and a
 * two-coloured caption off screen. The caption from text() serves both the paint and the
 * accessible name. The name is refreshed on each value change, format change, SetPos call and
 * paint, while the colour setters only store their values.
 */
#include "skin/PercentProgressBar.h"

#include "skin/ColorRef.h"
#include "skin/GradientFill.h"
#include "skin/OffscreenSurface.h"

#include <QFontMetrics>
#include <QPaintEvent>
#include <QAccessible>
#include <QPainter>
#include <QRegularExpression>

#include <algorithm>

namespace {

// The format is applied to one integer only when it is a printf format for exactly that: at
// most one integer conversion, the rest literal text and "%%". Anything else (a "%s" that
// would read memory that is not there) shows no text.
bool FormatInteger(const QString& format, int value, QString* text)
{
    // The %% alternative comes first so that a literal percent sign is skipped, and group 1 holds
    // the conversion letter, empty for anything else. "%3d of 100%%" passes, while "%s", "%ld" and
    // "%1000d" each end on a percent sign whose group is empty and give no text.
    static const QRegularExpression conversion(QStringLiteral("%%|%[-+ 0#]*[0-9]{0,3}([diouxX]?)"));
    int integers = 0;
    for (auto it = conversion.globalMatch(format); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        if (match.captured(0) == QLatin1String("%%"))
            continue;
        if (match.captured(1).isEmpty() || ++integers > 1)
            return false;
    }
    *text = QString::asprintf(format.toUtf8().constData(), value);
    return true;
}

}  // namespace

CPercentProgressBar::CPercentProgressBar(QWidget* parent)
    : QProgressBar(parent),
      m_gradientColors(2, ToColorRef(palette().color(QPalette::Active, QPalette::Highlight))),
      m_crBackground(ToColorRef(palette().color(QPalette::Button))),
      m_crTextOverBar(ToColorRef(palette().color(QPalette::Active, QPalette::HighlightedText))),
      m_crTextOverBackground(ToColorRef(palette().color(QPalette::ButtonText)))
{
    // Every pixel is painted here: nothing is erased first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Qt 6.4 announces a new value only to an accessibility bridge that was active before;
    // the progress must be heard whenever a screen reader listens.
    connect(this, &QProgressBar::valueChanged, this, [this](int value) {
        m_nPosBeyond = 0;
        UpdateAccessibleName();
        // Sent after the name is updated, for every change, so a screen reader that is listening
        // hears the new value.
        QAccessibleValueChangeEvent changed(this, value);
        QAccessible::updateAccessibility(&changed);
        update();
    });
    UpdateAccessibleName();
}

COLORREF CPercentProgressBar::SetBarColor(WPARAM wParam, LPARAM lParam)
{
    const auto first = static_cast<COLORREF>(lParam);
    const auto second = static_cast<COLORREF>(wParam);
    // When wParam is 0, lParam is repeated, which FillGradient draws as one solid ramp.
    m_gradientColors = {first, second != 0 ? second : first};
    return CLR_DEFAULT;
}

COLORREF CPercentProgressBar::SetBkColor(LPARAM lParam)
{
    m_crBackground = static_cast<COLORREF>(lParam);
    return CLR_DEFAULT;
}

void CPercentProgressBar::SetGradientColors(std::initializer_list<COLORREF> colors)
{
    m_gradientColors.assign(colors);
}

void CPercentProgressBar::SetTextFormat(const QString& format, int mode)
{
    if (format.isEmpty() || mode == 0) {
        m_nTextMode = 0;
        m_strFormat.clear();
    } else {
        // Only the text-mode bits are kept. A mode holding both bits matches neither branch of
        // text() and shows nothing.
        m_nTextMode = mode & PBS_TEXT_MASK;
        m_strFormat = format;
    }
    UpdateAccessibleName();
    update();
}

void CPercentProgressBar::SetPos(int pos)
{
    const int kept = std::min(pos, maximum());
    setValue(kept);
    // Set after setValue, because setValue's valueChanged signal clears it. Example with maximum
    // 100: SetPos(101) keeps the value at 100 and stores 101, so Position() gives 101 and the text
    // reads "101%".
    m_nPosBeyond = pos > kept ? pos : 0;
    UpdateAccessibleName();
    update();
}

int CPercentProgressBar::Position() const
{
    return m_nPosBeyond != 0 && value() == maximum() ? m_nPosBeyond : value();
}

QString CPercentProgressBar::text() const
{
    const int pos = Position();
    const int lo = minimum();
    const int hi = maximum();
    // An empty range has no fraction to show (and must not divide by zero).
    if (pos < lo || hi == lo)
        return QString();
    int shown = pos;
    QString format = m_strFormat;
    if (m_nTextMode == PBS_TEXT_PERCENT) {
        // Truncated: position 2 in a range of 0..3 shows 66.
        shown = static_cast<int>((static_cast<double>(pos) - lo) * 100 / (static_cast<double>(hi) - lo));
        if (format.isEmpty())
            format = QStringLiteral("%d%%");
    } else if (m_nTextMode == PBS_TEXT_POSITION) {
        if (format.isEmpty())
            format = QStringLiteral("%d");
    } else {
        return QString();
    }
    QString text;
    return FormatInteger(format, shown, &text) ? text : QString();
}

void CPercentProgressBar::UpdateAccessibleName()
{
    const QString shown = text();
    // Set only when it changes, since every paint calls this.
    if (accessibleName() != shown)
        setAccessibleName(shown);
}

void CPercentProgressBar::paintEvent(QPaintEvent* event)
{
    UpdateAccessibleName();
    QPainter target(this);
    COffscreenSurface surface(target, event->rect());
    QPainter& dc = surface.Painter();
    const QRect r = rect();
    dc.fillRect(r, ToQColor(m_crBackground));
    const int lo = minimum();
    const int hi = maximum();
    // Past the upper bound the bar is full.
    const int pos = std::min(Position(), hi);
    if (pos < lo || hi == lo)
        return;
    const int length = r.width();
    // Example: 200 pixels wide, range 0..100 and position 42 give a bar end of 84. The gradient is
    // laid over all 200 pixels.
    const int barEnd = static_cast<int>(static_cast<double>(length) * (pos - static_cast<double>(lo)) /
                                        (static_cast<double>(hi) - lo));
    FillGradient(dc, r, m_gradientColors, Extent{0, length}, Extent{0, barEnd});

    const QString shown = text();
    if (shown.isEmpty())
        return;
    const QFontMetrics metrics(font());
    const int x = r.left() + r.width() / 2;
    // This baseline centres the text cell. A height of 20, a cell of 14 and a descent of 3 give
    // baseline 14, with the cell spanning 3..17.
    const int y = r.top() + (r.height() + metrics.height()) / 2;
    const QPoint origin(x - metrics.horizontalAdvance(shown) / 2, y - metrics.descent());
    dc.setFont(font());
    const auto draw = [&](const QRect& clip, COLORREF color) {
        dc.save();
        dc.setClipRect(clip);
        dc.setPen(ToQColor(color));
        dc.drawText(origin, shown);
        dc.restore();
    };
    // With unequal colours the caption is drawn twice, each copy clipped to its side of the bar's
    // end, so the colour changes within a glyph at that column.
    if (m_crTextOverBar == m_crTextOverBackground) {
        draw(r, m_crTextOverBar);
        return;
    }
    // An empty side is skipped.
    if (barEnd > 0)
        draw(QRect(r.left(), r.top(), barEnd, r.height()), m_crTextOverBar);
    if (barEnd < length)
        draw(QRect(r.left() + barEnd, r.top(), length - barEnd, r.height()), m_crTextOverBackground);
}
