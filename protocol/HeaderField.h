// The data field of the Y-Modem header block a download sends: name, NUL, size, NUL, zeros.
#pragma once

#include <cstdint>

// Fills the 128-byte `field` for the file at `path` (the name is what follows its last '/')
// of `size` bytes. A name too long to leave room for the size text and both NULs keeps only
// its first bytes, never ending inside a UTF-8 sequence.
void BuildHeaderField(const char* path, std::uint32_t size, std::uint8_t* field);
