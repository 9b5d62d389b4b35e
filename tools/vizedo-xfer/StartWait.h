// The wait for the box at the start of a transfer, counted in platform time: how long it has
// lasted, and whether the limit the user gave (--start-timeout) has passed. It ends once the
// box has started the transfer: its first block has passed, or its Y-Modem header arrived.
#pragma once

#include <chrono>
#include <optional>

class CStartWait {
public:
    using Clock = std::chrono::steady_clock;

    // No limit: the wait lasts until the box starts or the user stops it.
    explicit CStartWait(std::optional<unsigned> limitSeconds);

    void Begin(Clock::time_point now);
    void End();
    bool Waiting() const { return m_bWaiting; }

    // Whole platform seconds since Begin.
    unsigned long long SecondsWaited(Clock::time_point now) const;
    // True while waiting once the limit has passed; never without a limit.
    bool Expired(Clock::time_point now) const;

private:
    std::optional<unsigned> m_limitSeconds;
    Clock::time_point m_start;
    bool m_bWaiting = false;
};
