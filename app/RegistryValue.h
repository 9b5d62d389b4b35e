// The window's stored preferences: 32-bit integers kept as the 4 raw little-endian bytes of a
// REG_SZ value, the form existing installations hold them in.
#pragma once

#include <cstdint>
#include <string>

inline constexpr const char* REGISTRY_KEY = "HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Vizedo";

// 0 on success, 1 on failure; `*value` is 0 after a failure.
int ReadRegistryValue(const char* key, const char* name, std::int32_t* value);
// 0 on success, 1 on failure.
int WriteRegistryValue(const char* key, const char* name, std::int32_t value);

// Text (a path in the system's encoding) kept as its bytes and a closing zero in a REG_SZ
// value. 0 on success; 1 when the value is missing, of another type or longer than a path
// can be, and `*text` is then empty.
int ReadRegistryText(const char* key, const char* name, std::string* text);
// 0 on success, 1 on failure.
int WriteRegistryText(const char* key, const char* name, const std::string& text);
