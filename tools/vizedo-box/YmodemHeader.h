// The data field of a Y-Modem header block (block 0): the file name, a NUL, the size in
// decimal, and optionally more fields after a blank, then zeros to the end of the block.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace box {

struct YmodemHeader {
    std::string name;
    std::optional<std::uint64_t> size;   // none when the field is missing or not a number
};

// Reads a received data field; the name ends at its NUL (or at the end of the field).
YmodemHeader ParseYmodemHeader(const std::uint8_t* field, unsigned length);

// The data field the box sends: "NAME\0SIZE 0 100644\0", zero-filled to 128 bytes, or to 1024
// when that does not hold it; a name too long even for 1024 bytes is cut.
std::vector<std::uint8_t> BuildYmodemHeader(const std::string& name, std::uint64_t size);

}  // namespace box
