// Keeping windows within the screen on small screens and at large scale factors: what room a
// window has, and fitting a resizable one into it.
#pragma once

#include <QRect>

class QWidget;

// The available area (without panels and docks) of the screen `window` opens on, less the
// frame a window manager adds around it: its own frame once known, else room for a title bar.
// A window with a parent opens on its parent's screen.
QRect ClientArea(const QWidget* window);

// Makes a resizable window no larger than its ClientArea, keeping its size where it fits.
void FitToScreen(QWidget* window);
