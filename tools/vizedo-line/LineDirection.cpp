#include "tools/vizedo-line/LineDirection.h"

#include <algorithm>

namespace line {

namespace {

// What a direction holds before it stops taking the sender's bytes: a serial driver's buffer.
constexpr std::size_t LINE_QUEUE = 65536;

}  // namespace

CLineDirection::CLineDirection(const char* name, const DirectionSettings& settings,
                               CLineTrace* trace)
    : m_name(name),
      m_tick(settings.tick),
      m_pacing(settings.baud, settings.latency),
      m_faults(settings.seed, settings.faults),
      m_trace(trace)
{
}

void CLineDirection::Hand(const std::uint8_t* data, std::size_t count, Clock::time_point now)
{
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint64_t index = m_faults.Passed();
        const PassedByte passed = m_faults.Pass(data[i]);
        m_trace->Fault(m_name, now, passed.fault, index, data[i], passed);
        for (unsigned k = 0; k < passed.count; ++k)
            Enqueue(passed.bytes[k], now);
        // A lost byte was on the wire all the same.
        if (passed.count == 0)
            m_pacing.Schedule(now);
    }
}

void CLineDirection::Enqueue(std::uint8_t byte, Clock::time_point now)
{
    m_pending.push_back({byte, m_pacing.Schedule(now)});
}

bool CLineDirection::Full() const
{
    return m_pending.size() >= LINE_QUEUE;
}

std::size_t CLineDirection::CountArrived(Clock::time_point now) const
{
    const auto late = std::find_if(m_pending.begin(), m_pending.end(),
                                   [now](const Pending& p) { return p.due > now; });
    return static_cast<std::size_t>(late - m_pending.begin());
}

std::size_t CLineDirection::Arrived(Clock::time_point now, std::uint8_t* out,
                                    std::size_t max) const
{
    const std::size_t count = std::min(CountArrived(now), max);
    for (std::size_t i = 0; i < count; ++i)
        out[i] = m_pending[i].byte;
    return count;
}

void CLineDirection::Delivered(const std::uint8_t* bytes, std::size_t count,
                               Clock::time_point now)
{
    if (count == 0)
        return;
    m_trace->Delivered(m_name, now, bytes, count);
    m_pending.erase(m_pending.begin(), m_pending.begin() + static_cast<long>(count));
    m_lastDelivery = now;
}

void CLineDirection::Lose(Clock::time_point now)
{
    const std::size_t count = CountArrived(now);
    if (count == 0)
        return;
    m_trace->Lost(m_name, now, count);
    m_pending.erase(m_pending.begin(), m_pending.begin() + static_cast<long>(count));
}

// The first byte's arrival, but no sooner than a tick after the last delivery: a lone answer
// goes on at once, a long burst in pieces.
std::optional<Clock::time_point> CLineDirection::NextDelivery() const
{
    if (m_pending.empty())
        return std::nullopt;
    return std::max(m_pending.front().due, m_lastDelivery + m_tick);
}

}  // namespace line
