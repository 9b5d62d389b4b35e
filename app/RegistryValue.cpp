#include "app/RegistryValue.h"

#include "platform/Registry.h"

int ReadRegistryValue(const char* key, const char* name, std::int32_t* value)
{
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
    const auto bits = static_cast<std::uint32_t>(value);
    const BYTE bytes[4] = {static_cast<BYTE>(bits), static_cast<BYTE>(bits >> 8),
                           static_cast<BYTE>(bits >> 16), static_cast<BYTE>(bits >> 24)};
    return platform::RegSetValue(key, name, platform::REG_SZ, bytes, sizeof bytes) ? 1 : 0;
}
