// Control bytes, the block layout and the rule that cuts a file into blocks.
#pragma once

#include <cstdint>

constexpr std::uint8_t SOH = 0x01;
constexpr std::uint8_t STX = 0x02;
constexpr std::uint8_t EOT = 0x04;
constexpr std::uint8_t ACK = 0x06;
constexpr std::uint8_t NAK = 0x15;
constexpr std::uint8_t CAN = 0x18;
constexpr std::uint8_t ESC = 0x1B;
constexpr std::uint8_t CRC_REQUEST = 0x43;   // 'C'

constexpr unsigned SHORT_BLOCK = 128;
constexpr unsigned LONG_BLOCK = 1024;

// Fill for the bytes of a last block that lie beyond the end of the file.
constexpr std::uint8_t BLOCK_PAD = 0x1A;

// Number of blocks for a file of `size` bytes: whole kilobytes first, then 128-byte blocks.
std::uint32_t BlockCount(std::uint32_t size);

// Length of block `index` (1-based) of a file of `size` bytes: 1024 or 128.
unsigned BlockLength(std::uint32_t index, std::uint32_t size);

// The 8-bit sum of the bytes.
std::uint8_t Checksum8(const std::uint8_t* data, unsigned length);
