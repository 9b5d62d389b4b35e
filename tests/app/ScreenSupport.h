// Helpers of the tests that run the window program on a real display (X11 under Xvfb, Wayland
// under a headless weston) and read what reached the screen.
#pragma once

#include <QImage>
#include <QPoint>

#include <string>

// The full path of a program on PATH; empty when there is none.
std::string FindProgram(const std::string& name);
void Pause(int ms);

// The window as shown with its top-left at `origin` of `screen`, at `scale` device pixels per
// pixel, against its `skin`: no pixel of the window's area may have the key colour, and every
// pixel where the skin has it must show `backdrop`. Empty when both hold, else what failed
// where. `seeThrough` counts the device pixels that showed the backdrop.
std::string CheckSeeThrough(const QImage& screen, const QImage& skin, QPoint origin, int scale, QRgb backdrop,
                            int* seeThrough);
// Whether the logo area of the skin (which holds no control) is on the screen at `origin`.
bool SkinShown(const QImage& screen, const QImage& skin, QPoint origin, int scale);
