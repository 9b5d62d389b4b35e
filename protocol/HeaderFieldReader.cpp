/*
 * Reads a received header field as a small state machine. Take moves from Name to Size at the
 * first NUL, and from Size to Rest at a NUL or blank. It stores bytes through Append, which sets
 * the overflow flag instead of writing past a buffer. The size text is parsed only when Valid or
 * Size asks for it.
 */
#include "protocol/HeaderFieldReader.h"

void CHeaderFieldReader::Take(std::uint8_t byte)
{
    switch (m_field) {
    case Field::Name:
        if (byte == 0)
            m_field = Field::Size;
        else
            Append(m_name, HEADER_NAME_FIELD, m_nameLength, byte);
        break;
    case Field::Size:
        if (byte == 0 || byte == ' ')
            m_field = Field::Rest;
        else
            Append(m_sizeText, HEADER_SIZE_FIELD, m_sizeLength, byte);
        break;
    case Field::Rest:
        break;
    }
}

bool CHeaderFieldReader::Valid() const
{
    std::uint32_t size = 0;
    // A size text that is still open when the field ends is accepted; only a name without its NUL
    // fails.
    return !m_overflow && m_field != Field::Name && ParseSize(&size);
}

std::uint32_t CHeaderFieldReader::Size() const
{
    std::uint32_t size = 0;
    return Valid() && ParseSize(&size) ? size : 0;
}

bool CHeaderFieldReader::ParseSize(std::uint32_t* size) const
{
    std::uint64_t value = 0;
    for (unsigned i = 0; i < m_sizeLength; ++i) {
        const char c = m_sizeText[i];
        if (c < '0' || c > '9')
            return false;
        value = value * 10 + static_cast<unsigned>(c - '0');
        // Checked after each digit. 64 bits hold any 32-bit value times 10 plus 9, so "4294967296"
        // fails at its last digit.
        if (value > UINT32_MAX)
            return false;
    }
    *size = static_cast<std::uint32_t>(value);
    return true;
}

// Keeps room for the terminating NUL; a byte beyond it makes the header unusable.
void CHeaderFieldReader::Append(char* buffer, unsigned capacity, unsigned& length,
                                std::uint8_t byte)
{
    // Stores at most capacity - 1 bytes. The arrays start zeroed, so the stored text always ends
    // with a NUL.
    if (length + 1 < capacity)
        buffer[length++] = static_cast<char>(byte);
    else
        m_overflow = true;
}
