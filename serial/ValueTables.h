// The selectable port and line values with their display names, in list order.
#pragma once

#include <cstddef>
#include <span>

struct ValueRow {
    const char* name;
    int value;
};

extern const std::span<const ValueRow> g_portTable;
extern const std::span<const ValueRow> g_baudTable;
extern const std::span<const ValueRow> g_dataBitsTable;
extern const std::span<const ValueRow> g_stopBitsTable;
extern const std::span<const ValueRow> g_parityTable;

// Index of the first row holding `value`, or -1.
int FindRow(std::span<const ValueRow> table, int value);
