#include "tools/vizedo-line/LinePacing.h"

namespace line {

namespace {

constexpr std::uint64_t BITS_PER_BYTE = 10;   // start bit, 8 data bits, stop bit
constexpr std::uint64_t NANOS = 1000000000;

}  // namespace

Clock::time_point CLinePacing::Schedule(Clock::time_point handed)
{
    if (m_baud == 0)
        return handed + m_latency;
    // A byte handed over after the line has fallen idle starts a burst of its own; one handed
    // over the moment the last byte has crossed keeps the line busy.
    if (m_burstBytes == 0 || handed > m_burstStart + LineTime(m_burstBytes)) {
        m_burstStart = handed;
        m_burstBytes = 0;
    }
    ++m_burstBytes;
    return m_burstStart + LineTime(m_burstBytes) + m_latency;
}

// Whole seconds apart from the rest, so that no product overflows on a long transfer.
Clock::duration CLinePacing::LineTime(std::uint64_t bytes) const
{
    if (m_baud == 0)
        return Clock::duration::zero();
    const std::uint64_t bits = bytes * BITS_PER_BYTE;
    const std::uint64_t nanos = bits / m_baud * NANOS + bits % m_baud * NANOS / m_baud;
    return std::chrono::duration_cast<Clock::duration>(std::chrono::nanoseconds(nanos));
}

}  // namespace line
