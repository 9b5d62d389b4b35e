// Takes the data field of a received Y-Modem header one byte at a time: the name up to its
// NUL, the size text up to a blank or NUL, then the rest, which is not kept.
#pragma once

#include <cstdint>

constexpr unsigned HEADER_NAME_FIELD = 128;   // the name and its NUL
constexpr unsigned HEADER_SIZE_FIELD = 16;    // the size text and its NUL

class CHeaderFieldReader {
public:
    void Take(std::uint8_t byte);

    // The name ended with its NUL, both fields fit their buffers, and the size text is a
    // decimal number of at most 32 bits (an empty text is 0).
    bool Valid() const;

    const char* Name() const { return m_name; }
    const char* SizeText() const { return m_sizeText; }
    // The announced size; 0 unless Valid().
    std::uint32_t Size() const;

private:
    enum class Field { Name, Size, Rest };

    bool ParseSize(std::uint32_t* size) const;
    void Append(char* buffer, unsigned capacity, unsigned& length, std::uint8_t byte);

    Field m_field = Field::Name;
    char m_name[HEADER_NAME_FIELD] = {};
    char m_sizeText[HEADER_SIZE_FIELD] = {};
    unsigned m_nameLength = 0;
    unsigned m_sizeLength = 0;
    bool m_overflow = false;
};
