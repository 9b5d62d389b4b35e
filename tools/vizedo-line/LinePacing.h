// When each byte put on one direction of the line reaches the far end: bytes cross one after
// another, each taking the time of an 8N1 byte (10 bits) at the line's baud rate, and then the
// line's one-way latency. Times count from the start of each burst, so that rounding never
// adds up: a burst of N bytes takes exactly N line times, however it was handed over.
#pragma once

#include <chrono>
#include <cstdint>

namespace line {

using Clock = std::chrono::steady_clock;

class CLinePacing {
public:
    // A baud rate of 0 paces nothing: bytes arrive after the latency alone.
    CLinePacing(unsigned baud, Clock::duration latency) : m_baud(baud), m_latency(latency) {}

    // When the byte handed to the line at `handed` is at the far end. Call it once per byte,
    // in order, with times that never go back.
    Clock::time_point Schedule(Clock::time_point handed);

    // The line time of `bytes` bytes; zero without pacing.
    Clock::duration LineTime(std::uint64_t bytes) const;

private:
    unsigned m_baud;
    Clock::duration m_latency;
    Clock::time_point m_burstStart{};
    std::uint64_t m_burstBytes = 0;
};

}  // namespace line
