// Blocks on the wire as the box reads and writes them: start byte, number, its complement,
// 128 or 1024 data bytes, then CRC-16 (high byte first) or one checksum byte.
#pragma once

#include "tools/vizedo-box/BoxLine.h"

#include <cstdint>

namespace box {

struct BlockNumbers {
    std::uint8_t number = 0;
    bool valid = false;   // both bytes came and the second is the complement of the first
};

// Data length for a start byte: 1024 for STX, else 128.
unsigned DataLength(std::uint8_t start);

// Reads the number and its complement after a start byte.
BlockNumbers ReadNumbers(CBoxLine& line);

// Reads `length` data bytes and the check into `data`; true when all came and the check
// matches (CRC-16, or the 8-bit sum when `checksum`).
bool ReadBlockData(CBoxLine& line, std::uint8_t* data, unsigned length, bool checksum);

// Writes block `number` (its low 8 bits go on the wire) of 128 or 1024 bytes with CRC-16.
bool WriteCrcBlock(CBoxLine& line, std::uint32_t number, const std::uint8_t* data,
                   unsigned length);

}  // namespace box
