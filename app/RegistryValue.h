// The window's stored preferences: 32-bit integers kept as the 4 raw little-endian bytes of a
// REG_SZ value, the form existing installations hold them in.
#pragma once

#include <cstdint>

inline constexpr const char* REGISTRY_KEY = "HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Vizedo";

// 0 on success, 1 on failure; `*value` is 0 after a failure.
int ReadRegistryValue(const char* key, const char* name, std::int32_t* value);
// 0 on success, 1 on failure.
int WriteRegistryValue(const char* key, const char* name, std::int32_t value);
