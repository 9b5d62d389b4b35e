#include "tools/vizedo-box/LinePacer.h"

#include <algorithm>

namespace box {

namespace {

constexpr std::uint64_t BITS_PER_BYTE = 10;   // start bit, 8 data bits, stop bit
constexpr std::uint64_t NANOS_PER_SECOND = 1000000000;

}  // namespace

std::size_t CLinePacer::ChunkBytes() const
{
    return std::max<std::size_t>(1, m_baud / BITS_PER_BYTE / 1000);
}

CLinePacer::Clock::time_point CLinePacer::Release(std::size_t count, Clock::time_point now)
{
    if (m_baud == 0)
        return now;
    // A wake-up a little late is not a pause of the line.
    if (m_burstBytes == 0 || now > m_lastRelease + LineTime(ChunkBytes())) {
        m_burstStart = now;
        m_burstBytes = 0;
    }
    m_burstBytes += count;
    m_lastRelease = m_burstStart + LineTime(m_burstBytes);
    return m_lastRelease;
}

// Whole seconds and the rest apart, so that no product overflows on a long transfer.
CLinePacer::Clock::duration CLinePacer::LineTime(std::uint64_t bytes) const
{
    const std::uint64_t bits = bytes * BITS_PER_BYTE;
    const std::uint64_t seconds = bits / m_baud;
    const std::uint64_t nanos = (bits % m_baud) * NANOS_PER_SECOND / m_baud;
    return std::chrono::duration_cast<Clock::duration>(std::chrono::seconds(seconds) +
                                                       std::chrono::nanoseconds(nanos));
}

}  // namespace box
