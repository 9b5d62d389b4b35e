/*
 * Reads and writes the data field of a Y-Modem header block. Parsing splits the name off at its
 * NUL and reads the decimal size after it. Building lays out the name, a NUL, the size and a fixed
 * tail, then zero-fills the field to a short or long block.
 */
#include "tools/vizedo-box/YmodemHeader.h"

#include "protocol/Blocks.h"

#include <algorithm>

namespace box {

namespace {

// The modification time (0: unknown) and mode fields that Y-Modem senders put after the size.
constexpr const char* HEADER_TAIL = " 0 100644";

std::optional<std::uint64_t> ParseSize(const std::uint8_t* text, unsigned length)
{
    std::uint64_t size = 0;
    unsigned digits = 0;
    for (; digits < length && text[digits] >= '0' && text[digits] <= '9'; ++digits) {
        // Refuses any size that the next digit could push past UINT64_MAX.
        if (size > (UINT64_MAX - 9) / 10)
            return std::nullopt;
        size = size * 10 + (text[digits] - '0');
    }
    // Worked cases: "1234 0 100644" gives 1234, while "12x" or no digits give none.
    const bool ended = digits == length || text[digits] == ' ' || text[digits] == 0;
    if (digits == 0 || !ended)
        return std::nullopt;
    return size;
}

}  // namespace

YmodemHeader ParseYmodemHeader(const std::uint8_t* field, unsigned length)
{
    YmodemHeader header;
    const std::uint8_t* end = field + length;
    const std::uint8_t* nul = std::find(field, end, 0);
    header.name.assign(field, nul);
    if (nul != end)
        header.size = ParseSize(nul + 1, static_cast<unsigned>(end - nul - 1));
    return header;
}

std::vector<std::uint8_t> BuildYmodemHeader(const std::string& name, std::uint64_t size)
{
    const std::string tail = std::to_string(size) + HEADER_TAIL;
    const std::size_t needed = name.size() + 1 + tail.size() + 1;
    // Worked case: "a.bin" of 1000 bytes needs 5 + 1 + 13 + 1 = 20 bytes, so it fits a 128-byte
    // field. The name is cut only so that both NULs still fit.
    const std::size_t length = needed <= SHORT_BLOCK ? SHORT_BLOCK : LONG_BLOCK;
    const std::size_t kept = std::min(name.size(), length - tail.size() - 2);
    std::vector<std::uint8_t> field(length, 0);
    std::copy_n(name.begin(), kept, field.begin());
    std::copy(tail.begin(), tail.end(), field.begin() + static_cast<std::ptrdiff_t>(kept) + 1);
    return field;
}

}  // namespace box
