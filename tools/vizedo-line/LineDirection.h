// One direction of the line: the bytes one end sent, on their way to the other, each with the
// time it arrives there. The noise happens as bytes are handed over; delivery comes in pieces
// at least `tick` apart while a burst lasts, as a serial port's receive FIFO hands bytes on.
#pragma once

#include "tools/vizedo-line/FaultInjector.h"
#include "tools/vizedo-line/LinePacing.h"
#include "tools/vizedo-line/LineTrace.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>

namespace line {

struct DirectionSettings {
    unsigned baud = 0;
    Clock::duration latency{};
    Clock::duration tick{};
    std::uint64_t seed = 0;
    FaultRates faults;
};

class CLineDirection {
public:
    // `name` ("a>b") labels the trace lines; `trace` may be disabled, never null.
    CLineDirection(const char* name, const DirectionSettings& settings, CLineTrace* trace);

    // The sending end wrote these bytes; they are on the line from `now`.
    void Hand(const std::uint8_t* data, std::size_t count, Clock::time_point now);
    // So many bytes on their way that the sender should wait (its own queue holds the rest).
    bool Full() const;

    // Copies the bytes that have arrived by `now` (at most `max`) into `out`; they stay on
    // the line until Delivered or Lost takes them.
    std::size_t Arrived(Clock::time_point now, std::uint8_t* out, std::size_t max) const;
    void Delivered(const std::uint8_t* bytes, std::size_t count, Clock::time_point now);
    // Drops the bytes that have arrived by `now`: nobody was there to take them.
    void Lose(Clock::time_point now);

    // When the next delivery is worth doing; nothing while no byte is on the line.
    std::optional<Clock::time_point> NextDelivery() const;

private:
    struct Pending {
        std::uint8_t byte;
        Clock::time_point due;
    };

    void Enqueue(std::uint8_t byte, Clock::time_point now);
    std::size_t CountArrived(Clock::time_point now) const;

    const char* m_name;
    Clock::duration m_tick;
    CLinePacing m_pacing;
    CFaultInjector m_faults;
    CLineTrace* m_trace;
    std::deque<Pending> m_pending;
    Clock::time_point m_lastDelivery{};
};

}  // namespace line
