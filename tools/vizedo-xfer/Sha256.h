// SHA-256 (FIPS 180-4) of a stream of bytes, so that a report can name exactly the bytes a
// box got. The tool needs nothing else from a cryptography library.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

class CSha256 {
public:
    CSha256();

    void Add(const void* data, std::size_t length);
    // The digest as 64 lower-case hex digits; the object is spent afterwards.
    std::string HexDigest();

private:
    void Compress(const std::uint8_t* block);

    std::array<std::uint32_t, 8> m_state;
    std::array<std::uint8_t, 64> m_block{};
    std::size_t m_used = 0;
    std::uint64_t m_length = 0;   // bytes added
};

// The digest of a whole file in hex; empty when it cannot be read.
std::string FileSha256(const std::string& path);
