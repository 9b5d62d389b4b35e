#include "platform/Clock.h"

#include <atomic>
#include <charconv>
#include <cstdint>
#include <cstdlib>
#include <cstring>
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

std::chrono::milliseconds PlatformDuration(std::chrono::steady_clock::duration real)
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(real * ClockSpeed());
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

void SetClockSpeedFromEnvironment()
{
    constexpr unsigned MAX_SPEED = 1000000;
    const char* text = std::getenv("VIZEDO_CLOCK_SPEED");
    if (text == nullptr)
        return;
    const char* end = text + std::strlen(text);
    unsigned factor = 0;
    auto [stop, ec] = std::from_chars(text, end, factor);
    if (ec == std::errc() && stop == end && factor >= 1 && factor <= MAX_SPEED)
        SetClockSpeed(factor);
}

}  // namespace platform
