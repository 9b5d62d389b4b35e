/*
 * Builds the Y-Modem header field. The name after the last '/' is cut so that the decimal size and
 * two NULs still fit. The field is then zeroed and the name and size are copied in, so the zeros
 * left between and after them act as terminators.
 */
#include "protocol/HeaderField.h"

#include "protocol/Blocks.h"

#include <cstdio>
#include <cstring>

namespace {

// How many leading bytes of `name` fit in `room` without cutting a character in two.
std::size_t FittingNameLength(const char* name, std::size_t room)
{
    std::size_t length = std::strlen(name);
    if (length <= room)
        return length;
    length = room;
    // Backs off over UTF-8 continuation bytes (10xxxxxx), so the cut falls before a lead byte or
    // an ASCII byte.
    while (length > 0 && (static_cast<unsigned char>(name[length]) & 0xC0) == 0x80)
        --length;
    return length;
}

}  // namespace

void BuildHeaderField(const char* path, std::uint32_t size, std::uint8_t* field)
{
    const char* slash = std::strrchr(path, '/');
    const char* name = slash != nullptr ? slash + 1 : path;
    char sizeText[16];
    std::snprintf(sizeText, sizeof sizeText, "%u", static_cast<unsigned>(size));
    const std::size_t sizeLength = std::strlen(sizeText);
    // A size of 3000 gives 4 digits, which leaves 122 name bytes: 122 + NUL + 4 + NUL fills all
    // 128.
    const std::size_t nameLength = FittingNameLength(name, SHORT_BLOCK - sizeLength - 2);

    std::memset(field, 0, SHORT_BLOCK);
    std::memcpy(field, name, nameLength);
    std::memcpy(field + nameLength + 1, sizeText, sizeLength);
}
