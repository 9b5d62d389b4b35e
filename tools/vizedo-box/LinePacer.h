// Holds the box's bytes for the time an 8N1 line (10 bits a byte) at a given baud rate needs
// to carry them. Times count from the start of each burst, not from each write, so rounding
// and late wake-ups do not add up over a transfer: a whole transfer takes its line time. A
// burst goes on while bytes are handed over no later than one piece's line time after the
// last ones left; a longer pause (waiting for an answer) lets the line fall idle.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>

namespace box {

class CLinePacer {
public:
    using Clock = std::chrono::steady_clock;

    // A baud rate of 0 paces nothing.
    explicit CLinePacer(unsigned baud) : m_baud(baud) {}

    bool Paced() const { return m_baud != 0; }

    // How many bytes make up about one millisecond of line time (at least 1): the size of
    // the pieces a paced write hands over.
    std::size_t ChunkBytes() const;

    // When `count` bytes handed over at `now` have crossed the line. A line that has been idle
    // since its last byte starts a new burst at `now`.
    Clock::time_point Release(std::size_t count, Clock::time_point now);

private:
    Clock::duration LineTime(std::uint64_t bytes) const;

    unsigned m_baud;
    Clock::time_point m_burstStart{};
    Clock::time_point m_lastRelease{};
    std::uint64_t m_burstBytes = 0;
};

}  // namespace box
