/*
 * Reads a block's number pair and its data with the check, and writes whole CRC-16 blocks. Any
 * short read makes the reader report failure, so no partial block passes as good.
 */
#include "tools/vizedo-box/BlockIo.h"

#include "protocol/Blocks.h"
#include "protocol/Crc16.h"
#include "tools/vizedo-box/LineBytes.h"

#include <vector>

namespace box {

unsigned DataLength(std::uint8_t start)
{
    return start == STX ? LONG_BLOCK : SHORT_BLOCK;
}

BlockNumbers ReadNumbers(CBoxLine& line)
{
    std::uint8_t pair[2];
    BlockNumbers numbers;
    if (!ReadBytes(line, pair, sizeof pair))
        return numbers;
    numbers.number = pair[0];
    // The pair is valid only when the second byte is 255 minus the first, so block 3 must arrive
    // with 252. A failed read leaves number 0 and valid false.
    numbers.valid = pair[1] == 255 - pair[0];
    return numbers;
}

bool ReadBlockData(CBoxLine& line, std::uint8_t* data, unsigned length, bool checksum)
{
    std::uint8_t check[2];
    const unsigned checkLength = checksum ? 1 : 2;
    if (!ReadBytes(line, data, length) || !ReadBytes(line, check, checkLength))
        return false;
    if (checksum)
        return check[0] == Checksum8(data, length);
    const std::uint16_t crc = Crc16Block(data, static_cast<std::uint16_t>(length));
    // The CRC is compared high byte first, the order in which WriteCrcBlock puts it on the wire.
    return check[0] == (crc >> 8) && check[1] == (crc & 0xFF);
}

bool WriteCrcBlock(CBoxLine& line, std::uint32_t number, const std::uint8_t* data,
                   unsigned length)
{
    // Block 257 goes out as 1, with 254 as its complement.
    const std::uint8_t low = static_cast<std::uint8_t>(number & 0xFF);
    const std::uint16_t crc = Crc16Block(data, static_cast<std::uint16_t>(length));
    std::vector<std::uint8_t> frame;
    // Five bytes surround the data: the start byte, two number bytes and two CRC bytes.
    frame.reserve(length + 5);
    // Any length other than LONG_BLOCK gets SOH.
    frame.push_back(length == LONG_BLOCK ? STX : SOH);
    frame.push_back(low);
    frame.push_back(static_cast<std::uint8_t>(255 - low));
    frame.insert(frame.end(), data, data + length);
    frame.push_back(static_cast<std::uint8_t>(crc >> 8));
    frame.push_back(static_cast<std::uint8_t>(crc & 0xFF));
    return line.Write(frame.data(), frame.size());
}

}  // namespace box
