/*
 * Works out the real length of an image received by X-Modem, and reads and writes the 32-bit
 * little-endian length field it uses. ImageLength keeps the length stored at IMAGE_LENGTH_OFFSET
 * only when that value could come from padding the last block; otherwise it keeps everything that
 * arrived.
 */
#include "tools/vizedo-box/ImageLength.h"

#include "protocol/Blocks.h"

namespace box {

std::uint32_t LittleEndian32(const std::uint8_t* bytes)
{
    return static_cast<std::uint32_t>(bytes[0]) | static_cast<std::uint32_t>(bytes[1]) << 8 |
           static_cast<std::uint32_t>(bytes[2]) << 16 | static_cast<std::uint32_t>(bytes[3]) << 24;
}

void PutLittleEndian32(std::uint8_t* bytes, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes[i] = static_cast<std::uint8_t>(value >> (8 * i));
}

std::size_t ImageLength(const std::vector<std::uint8_t>& received)
{
    const std::size_t padded = received.size();
    // An image under 16 bytes cannot hold the length field, so it keeps every byte that arrived.
    if (padded < IMAGE_LENGTH_OFFSET + 4)
        return padded;
    // Worked case with a 128-byte SHORT_BLOCK and 256 bytes received: a declared 200 passes (200 +
    // 128 > 256) and is kept, while a declared 100 fails (228 is not over 256) and the result is
    // 256.
    const std::size_t declared = LittleEndian32(received.data() + IMAGE_LENGTH_OFFSET);
    // The length field must itself lie inside the image.
    const bool plausible = declared >= IMAGE_LENGTH_OFFSET + 4 && declared <= padded &&
                           declared + SHORT_BLOCK > padded;
    return plausible ? declared : padded;
}

}  // namespace box
