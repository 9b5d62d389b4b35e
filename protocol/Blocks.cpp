/*
 * Cuts a file into blocks: whole 1024-byte blocks first, then 128-byte blocks for the rest, with
 * BlockCount and BlockLength following the same rule.
 */
#include "protocol/Blocks.h"

std::uint32_t BlockCount(std::uint32_t size)
{
    const std::uint32_t tail = size % LONG_BLOCK;
    // For 3000 bytes there are 2 long blocks, and the 952-byte tail rounds up to 8 short ones, so
    // 10 blocks in all.
    return size / LONG_BLOCK + (tail + SHORT_BLOCK - 1) / SHORT_BLOCK;
}

unsigned BlockLength(std::uint32_t index, std::uint32_t size)
{
    return index <= size / LONG_BLOCK ? LONG_BLOCK : SHORT_BLOCK;
}

std::uint8_t Checksum8(const std::uint8_t* data, unsigned length)
{
    std::uint8_t sum = 0;
    for (unsigned i = 0; i < length; ++i)
        sum = static_cast<std::uint8_t>(sum + data[i]);
    return sum;
}
