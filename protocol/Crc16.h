// CRC-16/XMODEM: polynomial 0x1021, initial value 0, no reflection, no final XOR.
#pragma once

#include <cstdint>

// Over a whole buffer, table-driven.
std::uint16_t Crc16Block(const std::uint8_t* data, std::uint16_t length);

// The CRC after one more byte, bit by bit.
std::uint16_t Crc16Update(std::uint8_t byte, std::uint16_t crc);
