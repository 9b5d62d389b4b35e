// A registry of keys and typed values kept as a registry-export text file ("registry.reg")
// in the config dir. Value types and raw bytes are preserved; unknown keys and values are
// kept; writes replace the file atomically.
#pragma once

#include "platform/WinTypes.h"

namespace platform {

constexpr DWORD REG_SZ = 1;
constexpr DWORD REG_BINARY = 3;
constexpr DWORD REG_DWORD = 4;

// Copies up to `*size` bytes of the value into `data` and sets `*size` to the value's length.
// 0 on success, 1 when the key or value is missing or the value is longer than `*size`.
int RegQueryValue(const char* keyPath, const char* name, DWORD* type, void* data, DWORD* size);

// Creates the key when missing and stores the value. 0 on success, 1 on a write error.
int RegSetValue(const char* keyPath, const char* name, DWORD type, const void* data, DWORD size);

}  // namespace platform
