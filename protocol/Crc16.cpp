/*
 * Computes the CRC-16 in two ways that must agree. FoldByte shifts one byte in bit by bit.
 * MakeCrcTable runs FoldByte on each byte value at compile time, so Crc16Block can fold a whole
 * byte with one table lookup. Crc16Update uses FoldByte directly, for callers that add bytes one
 * at a time.
 */
#include "protocol/Crc16.h"

#include <array>

namespace {

constexpr std::uint16_t CRC16_POLYNOMIAL = 0x1021;

constexpr std::uint16_t FoldByte(std::uint8_t byte, std::uint16_t crc)
{
    crc = static_cast<std::uint16_t>(crc ^ (byte << 8));
    for (int bit = 0; bit < 8; ++bit) {
        const bool top = (crc & 0x8000) != 0;
        crc = static_cast<std::uint16_t>(crc << 1);
        // When a 1 leaves bit 15, the polynomial is XORed in; this is the division step of the
        // CRC.
        if (top)
            crc = static_cast<std::uint16_t>(crc ^ CRC16_POLYNOMIAL);
    }
    return crc;
}

constexpr std::array<std::uint16_t, 256> MakeCrcTable()
{
    std::array<std::uint16_t, 256> table{};
    for (unsigned n = 0; n < table.size(); ++n)
        table[n] = FoldByte(static_cast<std::uint8_t>(n), 0);
    return table;
}

constexpr std::array<std::uint16_t, 256> CRC_TABLE = MakeCrcTable();
// Checking three entries of the table makes any change to FoldByte that alters the table fail the
// build.
static_assert(CRC_TABLE[1] == 0x1021 && CRC_TABLE[2] == 0x2042 && CRC_TABLE[255] == 0x1EF0);

}  // namespace

std::uint16_t Crc16Block(const std::uint8_t* data, std::uint16_t length)
{
    std::uint16_t crc = 0;
    // The index mixes the CRC's top byte with the data byte, and its table entry holds the effect
    // of eight bit steps; the low byte moves up by 8.
    for (std::uint16_t i = 0; i < length; ++i)
        crc = static_cast<std::uint16_t>(CRC_TABLE[((crc >> 8) ^ data[i]) & 0xFF] ^ (crc << 8));
    return crc;
}

std::uint16_t Crc16Update(std::uint8_t byte, std::uint16_t crc)
{
    return FoldByte(byte, crc);
}
