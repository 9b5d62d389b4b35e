// How long an image received by X-Modem really is. The PC sends no length and no end: the
// image arrives in whole blocks, the last one filled up. Images that carry their own length
// in bytes 12..15 (little-endian, as the box's dumps do) are cut back to it, but only when
// that length is one the PC's way of cutting a file could have produced: the fill of the
// last block is under 128 bytes, so the length lies within the last 127 bytes of what
// arrived, or is all of it. Any other image keeps its padded length.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace box {

constexpr std::size_t IMAGE_LENGTH_OFFSET = 12;

std::size_t ImageLength(const std::vector<std::uint8_t>& received);

// Reads the 32-bit little-endian number at `bytes`.
std::uint32_t LittleEndian32(const std::uint8_t* bytes);

// Writes `value` little-endian into 4 bytes at `bytes`.
void PutLittleEndian32(std::uint8_t* bytes, std::uint32_t value);

}  // namespace box
