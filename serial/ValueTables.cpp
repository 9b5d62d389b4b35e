/*
 * Name-value rows for the port, baud, data-bit, stop-bit and parity lists, exposed as spans;
 * FindRow turns a stored value into its list position.
 */
#include "serial/ValueTables.h"

namespace {

constexpr ValueRow kPorts[] = {
    {"COM1", 1}, {"COM2", 2}, {"COM3", 3}, {"COM4", 4}, {"COM5", 5},
    {"COM6", 6}, {"COM7", 7}, {"COM8", 8}, {"COM9", 9},
};

constexpr ValueRow kBauds[] = {
    {"110", 110},     {"300", 300},     {"600", 600},       {"1200", 1200},
    {"2400", 2400},   {"4800", 4800},   {"9600", 9600},     {"14400", 14400},
    {"19200", 19200}, {"38400", 38400}, {"57600", 57600},   {"115200", 115200},
};

constexpr ValueRow kDataBits[] = {
    {"4 bit", 4}, {"5 bit", 5}, {"6 bit", 6}, {"7 bit", 7}, {"8 bit", 8},
};

// Values are the line configuration's stop-bit codes, not bit counts: 0 is one bit, 1 one and a
// half, 2 two.
constexpr ValueRow kStopBits[] = {
    {"1 bit", 0}, {"1.5 bit", 1}, {"2 bit", 2},
};

// Even comes before odd here, so list position and value differ in rows 1 and 2.
constexpr ValueRow kParities[] = {
    {"None", 0}, {"Event", 2}, {"Odd", 1}, {"Marque", 3}, {"Espace", 4},
};

}  // namespace

const std::span<const ValueRow> g_portTable{kPorts};
const std::span<const ValueRow> g_baudTable{kBauds};
const std::span<const ValueRow> g_dataBitsTable{kDataBits};
const std::span<const ValueRow> g_stopBitsTable{kStopBits};
const std::span<const ValueRow> g_parityTable{kParities};

// A value with no row, such as a baud rate of 250000 read from the settings file, gives -1.
int FindRow(std::span<const ValueRow> table, int value)
{
    for (std::size_t i = 0; i < table.size(); ++i) {
        if (table[i].value == value)
            return static_cast<int>(i);
    }
    return -1;
}
