// CRC-32 as zlib and most checksum tools compute it (reflected polynomial 0xEDB88320, initial
// and final value 0xFFFFFFFF), so that a transfer's line can be compared with `crc32 FILE`.
#pragma once

#include <cstddef>
#include <cstdint>

namespace box {

std::uint32_t Crc32(const std::uint8_t* data, std::size_t length);

}  // namespace box
