// The file name a box announces, made safe to create inside the chosen upload folder.
#pragma once

#include <cstddef>

// Used when nothing usable is left of the announced name.
constexpr const char* FALLBACK_UPLOAD_NAME = "upload.bin";

// Writes into `out` (of `outSize` bytes, at least 16) the announced name reduced to a plain
// file name: only what follows its last '/' or '\', without control bytes (below 0x20, 0x7F)
// and without leading dots, so it can be neither a path nor "." or ".." nor hidden. An empty
// result becomes FALLBACK_UPLOAD_NAME. Longer names keep their first outSize - 1 bytes.
void MakeSafeUploadName(const char* announced, char* out, std::size_t outSize);
