/*
 * Checks the transfer's block arithmetic: how a file size is cut into 1024- and 128-byte blocks,
 * the 8-bit byte-sum checksum, and that the whole-block and byte-by-byte CRC-16 calls agree, both
 * starting from zero.
 */
#include "protocol/Blocks.h"
#include "protocol/Crc16.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

struct CutCase {
    std::uint32_t size;
    std::uint32_t count;
    std::uint32_t longBlocks;   // blocks 1..longBlocks are 1024 bytes, the rest 128
};

TEST(BlocksTest, CutsFilesIntoKilobytesThenShortBlocks)
{
    // Worked case: 3000 bytes take two 1024-byte blocks, and the 952 bytes left need eight
    // 128-byte blocks, ten in all. By contrast, 1023 bytes take no long block at all.
    const CutCase cases[] = {
        {0, 0, 0},       {1, 1, 0},        {127, 1, 0},          {128, 1, 0},
        {129, 2, 0},     {1023, 8, 0},     {1024, 1, 1},         {1025, 2, 1},
        {1152, 2, 1},    {1153, 3, 1},     {3000, 10, 2},        {262144, 256, 256},
        {262145, 257, 256}, {0xFFFFFFFFu, 4194303 + 8, 4194303},
    };
    for (const CutCase& c : cases) {
        SCOPED_TRACE(c.size);
        EXPECT_EQ(BlockCount(c.size), c.count);
        // Only the first 300 blocks are walked, so the near-4 GiB case stays quick; the last block
        // is checked on its own below.
        for (std::uint32_t i = 1; i <= std::min<std::uint32_t>(c.count, 300); ++i)
            EXPECT_EQ(BlockLength(i, c.size), i <= c.longBlocks ? LONG_BLOCK : SHORT_BLOCK) << i;
        EXPECT_EQ(BlockLength(c.count, c.size), c.count <= c.longBlocks ? LONG_BLOCK : SHORT_BLOCK);
    }
}

TEST(BlocksTest, ChecksumIsTheByteSumModulo256)
{
    const std::uint8_t abc[] = {'a', 'b', 'c'};
    EXPECT_EQ(Checksum8(abc, 3), 0x26);
    EXPECT_EQ(Checksum8(abc, 0), 0x00);
    const std::vector<std::uint8_t> high(128, 0xFF);
    EXPECT_EQ(Checksum8(high.data(), 128), 0x80);   // 128 * 255 = 0x7F80
}

TEST(Crc16Test, MatchesPublishedValues)
{
    struct {
        const char* text;
        std::uint16_t crc;
    } const cases[] = {{"123456789", 0x31C3}, {"abc", 0x9DD6}, {"", 0x0000}, {"A", 0x58E5}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const auto* bytes = reinterpret_cast<const std::uint8_t*>(c.text);
        const auto length = static_cast<std::uint16_t>(std::strlen(c.text));
        EXPECT_EQ(Crc16Block(bytes, length), c.crc);
        // Folding the bytes one at a time from a zero start must reach the same value as the
        // single block call.
        std::uint16_t folded = 0;
        for (std::uint16_t i = 0; i < length; ++i)
            folded = Crc16Update(bytes[i], folded);
        EXPECT_EQ(folded, c.crc);
    }
    const std::vector<std::uint8_t> zeros(128, 0);
    EXPECT_EQ(Crc16Block(zeros.data(), 128), 0x0000);
}

TEST(Crc16Test, TableAndBitwiseFormsAgreeOnEveryByteAndLongBlocks)
{
    for (unsigned b = 0; b < 256; ++b) {
        const std::uint8_t byte = static_cast<std::uint8_t>(b);
        EXPECT_EQ(Crc16Block(&byte, 1), Crc16Update(byte, 0)) << b;
    }
    // A lone 1 bit shifted out of the top leaves the polynomial 0x1021 itself. Byte 2 takes one
    // more shift after that, giving 0x2042.
    EXPECT_EQ(Crc16Update(1, 0), 0x1021);
    EXPECT_EQ(Crc16Update(2, 0), 0x2042);
    EXPECT_EQ(Crc16Update(255, 0), 0x1EF0);

    std::vector<std::uint8_t> block(1024);
    for (std::size_t i = 0; i < block.size(); ++i)
        block[i] = static_cast<std::uint8_t>(i * 37 + 11);
    std::uint16_t folded = 0;
    for (std::uint8_t b : block)
        folded = Crc16Update(b, folded);
    EXPECT_EQ(Crc16Block(block.data(), 1024), folded);
}

}  // namespace
