// WCAG 2.x contrast between two colours: from 1:1 (the same luminance) to 21:1 (black on
// white).
#pragma once

#include <QRgb>

double Contrast(QRgb a, QRgb b);
