// What the box sends when the PC asks for an upload: a file given on the command line, or a
// generated dump whose bytes 12..15 carry its length (little-endian), as the box's own dumps
// do and as the PC's X-Modem receiver expects.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace box {

constexpr const char* SAMPLE_NAME = "sample.bin";

struct UploadSource {
    std::string name;                 // the name announced by Y-Modem
    std::vector<std::uint8_t> data;
};

// `size` bytes of repeatable noise with the length in bytes 12..15 (when it has them).
std::vector<std::uint8_t> MakeSample(std::uint32_t size);

// The file at `path`, named after its last part; false with `error` when it cannot be read.
bool LoadUploadFile(const std::string& path, UploadSource* source, std::string* error);

}  // namespace box
