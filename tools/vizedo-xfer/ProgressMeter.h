// The progress line on stderr: bytes, percent, rate and time left. On a terminal it is redrawn
// in place; otherwise one line is written each time another tenth of the transfer is done.
// Before the first block, on a terminal, the same line counts the time waited for the box.
// Nothing is allocated per update, so a long transfer costs no more memory than a short one.
#pragma once

#include <chrono>
#include <cstdint>
#include <cstdio>

class CProgressMeter {
public:
    using Clock = std::chrono::steady_clock;

    CProgressMeter(std::FILE* out, bool interactive);

    // A progress message: `done` of `total` bytes at time `now`. A total of 0 is ignored.
    void Update(std::uint32_t done, std::uint32_t total, Clock::time_point now);

    // Notes when the transfer's first update came, for the rate, without showing anything
    // (a view that draws the line itself calls this and Format).
    void Track(std::uint32_t done, Clock::time_point now);

    // On a terminal, the time waited so far for the box to start, redrawn in place when the
    // whole seconds change; nothing otherwise (the wait was announced once).
    void ShowWaited(unsigned long long seconds);

    // Ends a line drawn in place, so that the next text starts on a line of its own.
    void Finish();

    // Formats the line into `buffer`; the rate counts from the first update.
    void Format(char* buffer, std::size_t size, std::uint32_t done, std::uint32_t total,
                Clock::time_point now) const;

private:
    std::FILE* m_out;
    bool m_interactive;
    bool m_started = false;
    bool m_lineOpen = false;
    std::uint32_t m_firstDone = 0;
    Clock::time_point m_firstTime;
    long long m_lastShown = -1;   // percent on a terminal, tenth otherwise
    unsigned long long m_waitShown = ~0ULL;   // seconds of the wait line drawn last
};
