/*
 * Byte-level helpers over a CBoxLine that the box's receivers and senders use between and inside
 * blocks.
 */
#include "tools/vizedo-box/LineBytes.h"

#include "protocol/Blocks.h"

namespace box {

bool WriteByte(CBoxLine& line, std::uint8_t byte)
{
    return line.Write(&byte, 1);
}

bool ReadBytes(CBoxLine& line, std::uint8_t* buffer, std::size_t length)
{
    for (std::size_t i = 0; i < length; ++i) {
        // ReadBytes stops at the first byte that misses BYTE_WAIT, and the bytes stored before it
        // stay in the buffer.
        const int byte = line.ReadByte(BYTE_WAIT);
        if (byte == NO_BYTE)
            return false;
        buffer[i] = static_cast<std::uint8_t>(byte);
    }
    return true;
}

void DrainLine(CBoxLine& line)
{
    while (line.ReadByte(SETTLE_WAIT) != NO_BYTE) {
    }
}

bool DiscardArrived(CBoxLine& line)
{
    bool cancel = false;
    // A zero wait returns only bytes already pending, and every one of them is read even after a
    // CAN turns up.
    for (int byte = line.ReadByte(Millis(0)); byte != NO_BYTE; byte = line.ReadByte(Millis(0)))
        cancel = cancel || byte == CAN;
    return cancel;
}

}  // namespace box
