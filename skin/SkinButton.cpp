/*
 * Paints a skinned push button in five layers on one painter: a background, a raised or sunken
 * frame, a focus ring, an icon and a caption. The background is the face colour, or, for a
 * transparent button, either hover art or a cached capture of the parent's painting under the
 * button. The four colour slots hold the face and caption colours for the hovered or pressed look
 * (0, 1) and for the plain look (2, 3). Event handlers keep the hover flag, the keyboard-focus
 * flag and the cached background current.
 */
#include "skin/SkinButton.h"

#include "skin/ButtonFrame.h"
#include "skin/ColorRef.h"
#include "skin/ResourcePaths.h"

#include <QApplication>
#include <QFile>
#include <QFontMetrics>
#include <QImageReader>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

namespace {

constexpr int kIconGap = 3;
// The caption's distance from the icon and the button's edges, sideways and up and down.
constexpr int kCaptionMarginX = 6;
constexpr int kCaptionMarginY = 3;
// Caption fitting stops shrinking at this pixel size even when the text still does not fit.
constexpr int kSmallestCaptionPixels = 8;
constexpr int kCaptionFlags = Qt::TextWordWrap | Qt::AlignHCenter | Qt::AlignTop;
// The focus ring stands inside the plate, clear of its rim, and is wide enough to be seen at
// a glance.
constexpr int kFocusRingInset = 2;
constexpr int kFocusRingWidth = 2;

// Tab, Shift+Tab, a mnemonic, or the program moving the focus on for the user.
bool IsKeyboardReason(Qt::FocusReason reason)
{
    // OtherFocusReason counts as keyboard, so focus moved by a plain setFocus() shows the ring.
    return reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason || reason == Qt::ShortcutFocusReason ||
           reason == Qt::OtherFocusReason;
}

// An icon of the program's resources at its own size, with its dense companion when there is
// one; false when it cannot be read.
bool LoadIcon(int id, QIcon* icon, QSize* size)
{
    const QString path = IconResourcePath(id);
    // A size that cannot be read marks a missing or unreadable file before any icon is built.
    const QSize own = QImageReader(path).size();
    if (!own.isValid())
        return false;
    QIcon loaded(path);
    QString dense = path;
    dense.insert(dense.lastIndexOf('.'), QStringLiteral("@2x"));
    if (QFile::exists(dense))
        loaded.addFile(dense, own * 2);
    *icon = loaded;
    *size = own;
    return true;
}

}  // namespace

CSkinButton::CSkinButton(QWidget* parent) : QPushButton(parent)
{
    const COLORREF face = ToColorRef(palette().color(QPalette::Button));
    const COLORREF text = ToColorRef(palette().color(QPalette::ButtonText));
    m_colors[0] = face;
    m_colors[1] = text;
    m_colors[2] = face;
    m_colors[3] = text;
    // Move events without a button held, so that hover can start after a drag ends inside.
    setMouseTracking(true);
}

int CSkinButton::SetIcons(int hoverIconId, int normalIconId)
{
    m_hIconHover = QIcon();
    m_hIconNormal = QIcon();
    m_sizeIconHover = QSize();
    m_sizeIconNormal = QSize();
    QIcon hover;
    QIcon normal;
    QSize hoverSize;
    QSize normalSize;
    // Both icons or neither: the second is not read when the first fails, and the members stay
    // cleared. The result is 0 when both were read and 1 otherwise.
    const bool read = LoadIcon(hoverIconId, &hover, &hoverSize) && LoadIcon(normalIconId, &normal, &normalSize);
    if (read) {
        m_hIconHover = hover;
        m_sizeIconHover = hoverSize;
        m_hIconNormal = normal;
        m_sizeIconNormal = normalSize;
    }
    repaint();
    return read ? 0 : 1;
}

int CSkinButton::SetColor(int index, COLORREF color, int repaint)
{
    // The index is taken as a byte, so -1 becomes 255 and is rejected with 3, like any index past
    // 3.
    const auto slot = static_cast<BYTE>(index);
    if (slot > 3)
        return 3;
    m_colors[slot] = color;
    if (repaint)
        update();
    return 0;
}

void CSkinButton::SetTransparent(int repaint)
{
    m_bTransparent = true;
    // The cached capture is dropped so that the next paint takes it again.
    DropBackground();
    if (repaint)
        update();
}

void CSkinButton::SetText(const QString& text)
{
    setText(text);
    setAccessibleName(text);
}

void CSkinButton::SetFrameRadius(int radius)
{
    m_nFrameRadius = radius;
    update();
}

void CSkinButton::SetHoverArt(const QImage& art)
{
    m_hoverArt = art;
    update();
}

void CSkinButton::DropBackground()
{
    m_bmpBackground = QPixmap();
}

void CSkinButton::paintEvent(QPaintEvent*)
{
    // Sampled once per paint, so every layer draws the same state.
    m_bPressed = isDown();
    m_bDisabled = !isEnabled();
    QPainter painter(this);
    PaintBackground(painter);
    PaintFrame(painter);
    PaintFocusRing(painter);
    PaintIcon(painter);
    PaintCaption(painter);
}

void CSkinButton::PaintBackground(QPainter& painter)
{
    if (!m_bTransparent) {
        painter.fillRect(rect(), ToQColor(m_colors[m_bHover || m_bPressed ? 0 : 2]));
        return;
    }
    if ((m_bHover || m_bPressed) && !m_hoverArt.isNull()) {
        // The art is laid out in the parent's coordinates, and geometry() picks the piece under
        // the button.
        painter.drawImage(rect(), m_hoverArt, geometry());
        return;
    }
    QWidget* parent = parentWidget();
    const qreal ratio = devicePixelRatioF();
    // Captured again when the cache is empty or the pixel density has changed, as after a move to
    // a denser screen.
    if (parent != nullptr && (m_bmpBackground.isNull() || m_bmpBackground.devicePixelRatio() != ratio)) {
        // The parent's own painting only (its skin), not its children: this button among them.
        QPixmap captured((QSizeF(size()) * ratio).toSize());
        captured.setDevicePixelRatio(ratio);
        // Filled first, so areas the parent's painting leaves untouched show its background
        // colour.
        captured.fill(parent->palette().color(parent->backgroundRole()));
        // Only the region under the button, placed at the capture's origin, with the parent's
        // background and none of its children.
        parent->render(&captured, QPoint(), QRegion(geometry()), QWidget::DrawWindowBackground);
        m_bmpBackground = captured;
    }
    painter.drawPixmap(0, 0, m_bmpBackground);
}

void CSkinButton::PaintFrame(QPainter& painter)
{
    const QColor shadow = palette().color(QPalette::Dark);
    const QColor highlight = palette().color(QPalette::Light);
    // Pressed: dark top-left and light bottom-right, which looks sunken. Hovered: the reverse,
    // which looks raised. Neither: no frame.
    if (m_bPressed)
        DrawButtonFrame(painter, {rect(), m_nFrameRadius, shadow, highlight});
    else if (m_bHover)
        DrawButtonFrame(painter, {rect(), m_nFrameRadius, highlight, shadow});
}

bool CSkinButton::FocusRingShown() const
{
    return m_bKeyboardFocus && hasFocus();
}

// In the caption's colour, which the skin makes readable on the plate, hovered or not.
void CSkinButton::PaintFocusRing(QPainter& painter)
{
    if (!FocusRingShown())
        return;
    const QColor color = ToQColor(m_colors[m_bHover || m_bPressed ? 1 : 3]);
    for (int ring = 0; ring < kFocusRingWidth; ++ring) {
        const int inset = kFocusRingInset + ring;
        // Two 1-pixel frames at insets 2 and 3, their radius reduced by the inset so they follow
        // the plate's corner. Radius 6 gives 4 and 3, radius 2 gives 1 and 1, and a square plate
        // keeps square rings.
        const int radius = m_nFrameRadius > 0 ? std::max(1, m_nFrameRadius - inset) : 0;
        DrawButtonFrame(painter, {rect().adjusted(inset, inset, -inset, -inset), radius, color, color});
    }
}

QIcon CSkinButton::ShownIcon(QSize* size) const
{
    // Without skin icons, an icon the button was given in the plain way (the default look).
    if (m_hIconHover.isNull()) {
        *size = iconSize();
        return icon();
    }
    // The normal icon is used only for the plain look; hovered or pressed, the hover icon is
    // shown.
    if (!m_bHover && !m_bPressed && !m_hIconNormal.isNull()) {
        *size = m_sizeIconNormal;
        return m_hIconNormal;
    }
    *size = m_sizeIconHover;
    return m_hIconHover;
}

void CSkinButton::PaintIcon(QPainter& painter)
{
    QSize size;
    const QIcon shown = ShownIcon(&size);
    if (shown.isNull())
        return;
    const bool captioned = !text().isEmpty();
    // With a caption the icon sits 3 pixels from the left edge, and without one it is centred. A
    // 16-pixel icon on a 24-pixel-high button starts at y 4.
    QPoint at(captioned ? kIconGap : (width() - size.width()) / 2, (height() - size.height()) / 2);
    // Pressed, the icon and the caption move one pixel down and right, matching the sunken frame.
    if (m_bPressed)
        at += QPoint(1, 1);
    const QPixmap picture =
        shown.pixmap(size, devicePixelRatioF(), m_bDisabled ? QIcon::Disabled : QIcon::Normal);
    painter.drawPixmap(QRect(at, size), picture);
}

QRect CSkinButton::CaptionArea() const
{
    QRect area = rect();
    QSize size;
    if (!ShownIcon(&size).isNull())
        area.setLeft(area.left() + size.width() + kIconGap);
    return area;
}

QFont CSkinButton::CaptionFont() const
{
    const QRect inner = CaptionArea().adjusted(kCaptionMarginX, kCaptionMarginY, -kCaptionMarginX, -kCaptionMarginY);
    QFont fitted = font();
    // Tries the current size, then one pixel less each round, and the last size set is 8 whether
    // tried or not. Example: a 12-pixel font that fits at neither 12 nor 11 ends at 10 when 10
    // fits.
    for (int pixels = QFontInfo(fitted).pixelSize(); pixels > kSmallestCaptionPixels; --pixels) {
        const QRect measured = QFontMetrics(fitted).boundingRect(inner, kCaptionFlags, text());
        if (measured.width() <= inner.width() && measured.height() <= inner.height())
            break;
        fitted.setPixelSize(pixels - 1);
    }
    return fitted;
}

QRect CSkinButton::CaptionRect() const
{
    if (text().isEmpty())
        return {};
    const QRect area = CaptionArea();
    // Measured with the fitted font, then centred: text 50 pixels wide in an 80-pixel area starts
    // 15 pixels in.
    const QSize measured = QFontMetrics(CaptionFont()).boundingRect(area, kCaptionFlags, text()).size();
    return {area.left() + (area.width() - measured.width()) / 2, area.top() + (area.height() - measured.height()) / 2,
            measured.width(), measured.height()};
}

void CSkinButton::PaintCaption(QPainter& painter)
{
    const QString caption = text();
    if (caption.isEmpty())
        return;
    QRect place = CaptionRect();
    if (m_bPressed)
        place.translate(1, 1);
    painter.setFont(CaptionFont());
    if (m_bDisabled) {
        // Disabled: a light copy one pixel down and right, under the dark text, gives an etched
        // caption.
        painter.setPen(palette().color(QPalette::Light));
        painter.drawText(place.translated(1, 1), kCaptionFlags, caption);
        painter.setPen(palette().color(QPalette::Dark));
    } else {
        painter.setPen(ToQColor(m_colors[m_bHover || m_bPressed ? 1 : 3]));
    }
    painter.drawText(place, kCaptionFlags, caption);
}

void CSkinButton::SetHover(bool hover)
{
    // An unchanged hover asks for no repaint, since move events reach this often.
    if (m_bHover == hover)
        return;
    m_bHover = hover;
    update();
}

void CSkinButton::enterEvent(QEnterEvent* event)
{
    QPushButton::enterEvent(event);
    // Entered with the left button held (a drag from elsewhere): no highlight.
    if (QGuiApplication::mouseButtons() & Qt::LeftButton)
        return;
    // No hover while the application has no active window, or for a button without a parent.
    if (QApplication::activeWindow() != nullptr && parentWidget() != nullptr)
        SetHover(true);
}

void CSkinButton::leaveEvent(QEvent* event)
{
    QPushButton::leaveEvent(event);
    SetHover(false);
}

void CSkinButton::mouseMoveEvent(QMouseEvent* event)
{
    QPushButton::mouseMoveEvent(event);
    // Hover starts from a move inside the button with no button held, as after a drag released
    // inside it.
    if (m_bHover || (event->buttons() & Qt::LeftButton) || !rect().contains(event->position().toPoint()))
        return;
    if (QApplication::activeWindow() != nullptr && parentWidget() != nullptr)
        SetHover(true);
}

// A window coming back to the front, or a menu closing, leaves the ring as it was.
void CSkinButton::focusInEvent(QFocusEvent* event)
{
    QPushButton::focusInEvent(event);
    if (IsKeyboardReason(event->reason()))
        m_bKeyboardFocus = true;
    else if (event->reason() == Qt::MouseFocusReason)
        m_bKeyboardFocus = false;
    update();
}

void CSkinButton::focusOutEvent(QFocusEvent* event)
{
    QPushButton::focusOutEvent(event);
    // The keyboard flag is kept, so a later focus for a reason that is neither keyboard nor mouse
    // shows the ring again.
    SetHover(false);
    update();
}

void CSkinButton::mousePressEvent(QMouseEvent* event)
{
    // Cleared before the base class handles the press, so a click that gives the focus shows no
    // ring.
    m_bKeyboardFocus = false;
    update();
    QPushButton::mousePressEvent(event);
}

// A key pressed on the button (Space, Enter) tells that the keyboard is in use.
void CSkinButton::keyPressEvent(QKeyEvent* event)
{
    if (!m_bKeyboardFocus) {
        m_bKeyboardFocus = true;
        update();
    }
    QPushButton::keyPressEvent(event);
}

void CSkinButton::hideEvent(QHideEvent* event)
{
    QPushButton::hideEvent(event);
    // So that a button shown again does not come back highlighted.
    SetHover(false);
}

// The pixels under the button change when it moves or resizes.
void CSkinButton::moveEvent(QMoveEvent* event)
{
    QPushButton::moveEvent(event);
    DropBackground();
}

void CSkinButton::resizeEvent(QResizeEvent* event)
{
    QPushButton::resizeEvent(event);
    DropBackground();
}

void CSkinButton::changeEvent(QEvent* event)
{
    QPushButton::changeEvent(event);
    switch (event->type()) {
    case QEvent::ActivationChange:
        // A window that is no longer active, or a disabled button, drops the hover.
        if (!isActiveWindow())
            SetHover(false);
        break;
    case QEvent::EnabledChange:
        if (!isEnabled())
            SetHover(false);
        break;
    case QEvent::PaletteChange:
        // The capture's fill colour comes from a palette, so the capture is taken again.
        DropBackground();
        break;
    default:
        break;
    }
}
