/*
 * Formats the one-line report of a transfer from the name, block and retry counts gathered during
 * it. The elapsed time runs from the start given at construction to the end passed in.
 */
#include "tools/vizedo-box/TransferRecord.h"

#include "tools/vizedo-box/Crc32.h"

#include <cstdio>

namespace box {

CTransferRecord::CTransferRecord(const char* protocol, const char* direction,
                                 Clock::time_point start)
    : m_protocol(protocol), m_direction(direction), m_start(start)
{
}

std::string CTransferRecord::Line(const std::string& result,
                                  const std::vector<std::uint8_t>& data,
                                  Clock::time_point end) const
{
    // Fractional seconds, so 1.5 s of transfer prints as seconds=1.500.
    const double seconds = std::chrono::duration<double>(end - m_start).count();
    char fields[256];
    std::snprintf(fields, sizeof fields,
                  "transfer %s %s result=%s size=%zu crc32=%08x blocks=%u retries=%u "
                  "seconds=%.3f name=",
                  m_protocol, m_direction, result.c_str(), data.size(),
                  static_cast<unsigned>(Crc32(data.data(), data.size())), m_blocks, m_retries,
                  seconds);
    // The name is appended after the formatted fields, so its length can never cut it short in the
    // 256-byte buffer.
    return fields + m_name;
}

}  // namespace box
