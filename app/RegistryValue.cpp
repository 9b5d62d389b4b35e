/*
 * Reads and writes stored preferences through the platform registry calls. Integers are stored as
 * four little-endian bytes, and text as its bytes plus a closing zero, both under the REG_SZ type.
 * The read functions return 0 on success and 1 on failure, and clear their output on failure.
 */
#include "app/RegistryValue.h"

#include "platform/Registry.h"

#include <climits>
#include <vector>

int ReadRegistryValue(const char* key, const char* name, std::int32_t* value)
{
    // The buffer holds exactly 4 bytes, and a shorter stored value leaves the rest zero. For
    // example, the bytes 2C 01 00 00 read as 300.
    BYTE bytes[4] = {};
    DWORD type = 0;
    DWORD size = sizeof bytes;
    const int failed = platform::RegQueryValue(key, name, &type, bytes, &size);
    if (failed)
        bytes[0] = bytes[1] = bytes[2] = bytes[3] = 0;
    *value = static_cast<std::int32_t>(static_cast<std::uint32_t>(bytes[0]) |
                                       static_cast<std::uint32_t>(bytes[1]) << 8 |
                                       static_cast<std::uint32_t>(bytes[2]) << 16 |
                                       static_cast<std::uint32_t>(bytes[3]) << 24);
    return failed ? 1 : 0;
}

int WriteRegistryValue(const char* key, const char* name, std::int32_t value)
{
    // Converting to unsigned first keeps the shifts well defined for negative values; -1, for
    // instance, is stored as four FF bytes.
    const auto bits = static_cast<std::uint32_t>(value);
    const BYTE bytes[4] = {static_cast<BYTE>(bits), static_cast<BYTE>(bits >> 8),
                           static_cast<BYTE>(bits >> 16), static_cast<BYTE>(bits >> 24)};
    return platform::RegSetValue(key, name, platform::REG_SZ, bytes, sizeof bytes) ? 1 : 0;
}

int ReadRegistryText(const char* key, const char* name, std::string* text)
{
    text->clear();
    // The buffer has room for a path of PATH_MAX bytes plus its closing zero.
    std::vector<BYTE> bytes(PATH_MAX + 1);
    DWORD type = 0;
    DWORD size = static_cast<DWORD>(bytes.size());
    // A missing value or one of another type returns 1, and *text stays empty because it was
    // cleared above.
    if (platform::RegQueryValue(key, name, &type, bytes.data(), &size) != 0 || type != platform::REG_SZ)
        return 1;
    // The text ends at its first zero, as a string value is read.
    for (DWORD i = 0; i < size && bytes[i] != 0; ++i)
        text->push_back(static_cast<char>(bytes[i]));
    return 0;
}

int WriteRegistryText(const char* key, const char* name, const std::string& text)
{
    std::vector<BYTE> bytes(text.begin(), text.end());
    // The stored size includes the closing zero, so "ab" is written as 3 bytes.
    bytes.push_back(0);
    return platform::RegSetValue(key, name, platform::REG_SZ, bytes.data(),
                                 static_cast<DWORD>(bytes.size())) ? 1 : 0;
}
