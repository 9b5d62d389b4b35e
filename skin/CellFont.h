// Fonts asked for as the tool's layouts describe them: a face, a character-cell height in
// pixels (ascent plus descent, not the em size) and a weight. fontconfig picks the nearest
// installed face when the named one is missing.
#pragma once

#include <QFont>

// A cell height of 0 keeps the application font's size.
QFont CellHeightFont(const char* face, int cellHeight, int weight);

constexpr int FW_BOLD = 700;
