#include "skin/ScreenFit.h"

#include <QGuiApplication>
#include <QMargins>
#include <QScreen>
#include <QWidget>
#include <QWindow>

namespace {

// What Qt itself assumes of a frame it has not seen yet: a title bar and thin borders.
constexpr QMargins kUnknownFrame(10, 40, 10, 10);

QMargins FrameOf(const QWidget* window)
{
    const QWindow* handle = window->windowHandle();
    if (handle != nullptr && handle->isVisible() && !handle->frameMargins().isNull())
        return handle->frameMargins();
    if (window->windowFlags().testFlag(Qt::FramelessWindowHint))
        return QMargins();
    return kUnknownFrame;
}

QScreen* ScreenOf(const QWidget* window)
{
    const QWidget* anchor = window->parentWidget() != nullptr ? window->parentWidget()->window() : window;
    QScreen* screen = anchor->screen();
    return screen != nullptr ? screen : QGuiApplication::primaryScreen();
}

}  // namespace

QRect ClientArea(const QWidget* window)
{
    const QScreen* screen = ScreenOf(window);
    if (screen == nullptr)
        return QRect();
    return screen->availableGeometry().marginsRemoved(FrameOf(window));
}

void FitToScreen(QWidget* window)
{
    const QSize room = ClientArea(window).size();
    if (room.isEmpty())
        return;
    // Before its first show a window has no size of its own yet: it would take its hint.
    const QSize wanted = window->testAttribute(Qt::WA_Resized) ? window->size() : window->sizeHint();
    window->setMinimumSize(window->minimumSizeHint().boundedTo(room));
    window->resize(wanted.boundedTo(room));
}
