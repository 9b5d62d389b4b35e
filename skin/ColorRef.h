// Colours as the tool's owners give them (red, green and blue bytes) and as Qt paints them.
#pragma once

#include "platform/WinTypes.h"

#include <QColor>

inline QColor ToQColor(COLORREF color)
{
    return QColor(GetRValue(color), GetGValue(color), GetBValue(color));
}

inline COLORREF ToColorRef(const QColor& color)
{
    return RGB(static_cast<BYTE>(color.red()), static_cast<BYTE>(color.green()),
               static_cast<BYTE>(color.blue()));
}
