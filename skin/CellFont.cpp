#include "skin/CellFont.h"

#include <QApplication>
#include <QFontMetrics>

QFont CellHeightFont(const char* face, int cellHeight, int weight)
{
    QFont font = QApplication::font();
    font.setFamilies({QString::fromLatin1(face)});
    font.setWeight(static_cast<QFont::Weight>(weight));
    if (cellHeight <= 0)
        return font;
    // The em size that gives the asked-for cell, from the face's own ascent and descent.
    font.setPixelSize(cellHeight);
    const int measured = QFontMetrics(font).height();
    if (measured > 0 && measured != cellHeight)
        font.setPixelSize(qMax(1, cellHeight * cellHeight / measured));
    return font;
}
