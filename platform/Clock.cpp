#include "platform/Clock.h"

#include <atomic>
#include <cstdint>
#include <thread>

namespace platform {

namespace {

std::atomic<unsigned> g_speed{1};

}  // namespace

std::chrono::microseconds ScaledDuration(unsigned ms)
{
    const std::uint64_t us = std::uint64_t{ms} * 1000 / ClockSpeed();
    return std::chrono::microseconds(us);
}

void Sleep(unsigned ms)
{
    // A timed sleep never lasts less than the kernel's timer slack (tens of microseconds),
    // which would cap a fast clock; shorter waits give up the processor instead.
    const auto duration = ScaledDuration(ms);
    if (duration < std::chrono::microseconds(1))
        std::this_thread::yield();
    else
        std::this_thread::sleep_for(duration);
}

void SetClockSpeed(unsigned factor)
{
    // A speed of 0 would stop time altogether; take it as real time.
    g_speed.store(factor == 0 ? 1 : factor);
}

unsigned ClockSpeed()
{
    return g_speed.load();
}

}  // namespace platform
