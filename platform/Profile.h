// Ini files with the semantics of the private-profile functions: names compared without
// case, missing file, section or key give the default, writes keep every other line and
// replace the file atomically. A bare file name lives in the config dir.
#pragma once

namespace platform {

// The key's value read as a signed decimal (leading blanks and sign allowed, text after the
// digits ignored, no digits gives 0), or `defaultValue` when the key is missing.
unsigned GetPrivateProfileInt(const char* section, const char* key, int defaultValue,
                              const char* fileName);

// Sets section/key to value, creating file, section or key as needed. False on a write error.
bool WritePrivateProfileString(const char* section, const char* key, const char* value,
                               const char* fileName);

}  // namespace platform
