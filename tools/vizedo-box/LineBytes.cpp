#include "tools/vizedo-box/LineBytes.h"

namespace box {

bool WriteByte(CBoxLine& line, std::uint8_t byte)
{
    return line.Write(&byte, 1);
}

bool ReadBytes(CBoxLine& line, std::uint8_t* buffer, std::size_t length)
{
    for (std::size_t i = 0; i < length; ++i) {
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

void DiscardArrived(CBoxLine& line)
{
    while (line.ReadByte(Millis(0)) != NO_BYTE) {
    }
}

}  // namespace box
