/*
 * Checks the header field builder and its reader. BuildHeaderField must write the last path
 * component, a NUL, the decimal size and a NUL into 128 bytes. CHeaderFieldReader, fed one byte at
 * a time, must recover the name and size and report fields it cannot accept as not valid.
 */
#include "protocol/HeaderField.h"
#include "protocol/HeaderFieldReader.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string FieldText(const std::uint8_t* field)
{
    // Compares all 128 bytes, so any stray byte after the second NUL fails the test.
    return std::string(reinterpret_cast<const char*>(field), 128);
}

std::string Expected(const std::string& name, const std::string& size)
{
    std::string field = name + '\0' + size + '\0';
    field.resize(128, '\0');
    return field;
}

TEST(HeaderFieldTest, NameAfterLastSlashThenDecimalSize)
{
    struct {
        const char* path;
        std::uint32_t size;
        std::string field;
    } const cases[] = {
        {"/home/tech/fw/sample.bin", 3000, Expected("sample.bin", "3000")},
        {"sample.bin", 3000, Expected("sample.bin", "3000")},
        {"/tmp/empty.wcs", 0, Expected("empty.wcs", "0")},
        {"/tmp/big.wcs", 4000000000u, Expected("big.wcs", "4000000000")},
        {"/tmp/a\\b.wcs", 5, Expected("a\\b.wcs", "5")},
    };
    // Only '/' separates directories here: the backslash case keeps "a\b.wcs" whole.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        std::uint8_t field[128];
        BuildHeaderField(c.path, c.size, field);
        EXPECT_EQ(FieldText(field), c.field);
    }
}

TEST(HeaderFieldTest, LongNamesAreCutToLeaveRoomForSizeAndBothNuls)
{
    const std::string name200(200, 'n');
    std::uint8_t field[128];
    BuildHeaderField(("/d/" + name200).c_str(), 3000, field);
    // 128 bytes minus "3000" and two NULs leave 122 for the name, so 200 'n' become 122.
    EXPECT_EQ(FieldText(field), Expected(std::string(122, 'n'), "3000"));

    // 121 ASCII bytes, then a two-byte character that would end one byte beyond the room.
    const std::string utf8 = std::string(121, 'u') + "\xC3\xA9" + "tail";
    BuildHeaderField(("/d/" + utf8).c_str(), 3000, field);
    // The two-byte character would take bytes 122 and 123, past the 122 available. It is dropped
    // whole rather than split, along with everything after it.
    EXPECT_EQ(FieldText(field), Expected(std::string(121, 'u'), "3000"));

    const std::string fits(122, 'f');
    BuildHeaderField(("/d/" + fits).c_str(), 3000, field);
    // Exactly 122 bytes fit without a cut.
    EXPECT_EQ(FieldText(field), Expected(fits, "3000"));
}

CHeaderFieldReader ReadField(const std::string& field)
{
    CHeaderFieldReader reader;
    // Feeds every byte, including those beyond 128, as in the 131-byte case.
    for (char c : field)
        reader.Take(static_cast<std::uint8_t>(c));
    return reader;
}

TEST(HeaderFieldReaderTest, TakesNameAndSizeAndBoundsBoth)
{
    struct {
        std::string field;
        bool valid;
        std::string name;
        std::uint32_t size;
    } const cases[] = {
        {Expected("dump.wcs", "1500 12345 644"), true, "dump.wcs", 1500},
        {Expected("dump.wcs", "1500"), true, "dump.wcs", 1500},
        {Expected("empty", ""), true, "empty", 0},
        {Expected("max", "4294967295"), true, "max", 4294967295u},
        {Expected("over", "4294967296"), false, "over", 0},
        {Expected("hex", "0x10"), false, "hex", 0},
        {Expected(std::string(127, 'a'), ""), true, std::string(127, 'a'), 0},
        {std::string(128, 'a'), false, std::string(127, 'a'), 0},                  // no NUL
        {std::string(128, 'a') + '\0' + "1" + '\0', false, std::string(127, 'a'), 0},
        {Expected("s", std::string(15, '1')), false, "s", 0},                     // > 32 bits
        {Expected("s", std::string(16, '1')), false, "s", 0},                     // over 15
        {Expected("s", "000000000000007"), true, "s", 7},
    };
    // As the cases expect, the size stops at the first blank and an empty size reads as 0. Up to
    // 15 digits, leading zeros included, are accepted, but a value above 4294967295 or a 16th
    // digit is not. A field with no NUL in its 128 bytes is not valid and keeps 127 name
    // characters. Every case that is not valid reports size 0.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.field.substr(0, 40));
        const CHeaderFieldReader reader = ReadField(c.field);
        EXPECT_EQ(reader.Valid(), c.valid);
        EXPECT_EQ(std::string(reader.Name()), c.name);
        EXPECT_EQ(reader.Size(), c.size);
    }
}

}  // namespace
