// The 8-byte header at the start of a firmware image: mode, enforced marker, model ID and
// version, each a 16-bit little-endian value.
#pragma once

#include <cstdint>
#include <string>

struct FirmwareHeader {
    std::uint16_t mode = 0;
    bool enforced = false;
    std::uint16_t modelId = 0;
    std::uint16_t version = 0;
};

constexpr std::uint16_t FIRMWARE_ENFORCED_MARKER = 0x7A35;

// Reads the first 128 bytes (missing ones count as 0). False when the file cannot be opened
// or is not a regular file; `header` is then unchanged.
bool ReadFirmwareHeader(const std::string& path, FirmwareHeader* header);
