#include "platform/Clock.h"
#include "tests/messaging/ScopedClockSpeed.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>

using namespace std::chrono_literals;

namespace {

struct ScaleCase {
    unsigned speed;
    unsigned ms;
    std::chrono::microseconds expected;
};

TEST(Clock, ScaledDurationIsPlatformTimeDividedByTheSpeed)
{
    const ScaleCase cases[] = {
        {1, 0, 0us},
        {1, 1, 1000us},
        {1, 20000, 20'000'000us},
        {1, 4'294'967'295u, 4'294'967'295'000us},   // no overflow at the largest wait
        {1000, 20000, 20000us},
        {1000, 1, 1us},
        {3, 1, 333us},
        {1'000'000, 20000, 20us},
        {2'000'000, 1, 0us},                          // below 1 us: a yield, not a sleep
        {0, 5, 5000us},                               // 0 cannot stop time: real time
    };
    for (const auto& c : cases) {
        ScopedClockSpeed speed(c.speed);
        EXPECT_EQ(platform::ScaledDuration(c.ms), c.expected)
            << "speed " << c.speed << ", " << c.ms << " ms";
    }
}

// Real time back to platform time: what a wait measured on the steady clock has lasted for
// the tool, so that a limit in platform seconds passes sooner on a fast clock.
TEST(Clock, PlatformDurationIsRealTimeTimesTheSpeed)
{
    struct Case {
        unsigned speed;
        std::chrono::steady_clock::duration real;
        std::chrono::milliseconds expected;
    };
    const Case cases[] = {
        {1, 0us, 0ms},
        {1, 999us, 0ms},
        {1, 5s, 5000ms},
        {1000, 5ms, 5000ms},
        {3, 333us, 0ms},
        {3, 334us, 1ms},
        {1'000'000, 100ms, 100'000'000ms},
    };
    for (const auto& c : cases) {
        ScopedClockSpeed speed(c.speed);
        EXPECT_EQ(platform::PlatformDuration(c.real), c.expected) << "speed " << c.speed;
    }
}

TEST(Clock, SpeedIsKeptUntilChanged)
{
    EXPECT_EQ(platform::ClockSpeed(), 1u);
    {
        ScopedClockSpeed speed(250);
        EXPECT_EQ(platform::ClockSpeed(), 250u);
    }
    EXPECT_EQ(platform::ClockSpeed(), 1u);
}

// A thousand 20-second waits: hours in real time, so this only ends (within the test's
// time-out) if the speed is applied; and each sleep still lasts its scaled duration.
TEST(Clock, FastClockShortensLongSleeps)
{
    ScopedClockSpeed speed(1'000'000);
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < 1000; ++i)
        platform::Sleep(20000);
    EXPECT_GE(std::chrono::steady_clock::now() - start, 1000 * 20us);
}

// Programs started by tests take their speed from the environment; a value that is not a
// plain whole number in range leaves the speed alone.
TEST(Clock, SpeedFromTheEnvironment)
{
    const struct {
        const char* value;   // nullptr: unset
        unsigned expected;
    } cases[] = {
        {"2500", 2500}, {"1", 1}, {"1000000", 1000000}, {nullptr, 7}, {"", 7}, {"0", 7},
        {"1000001", 7}, {"-3", 7}, {"12x", 7}, {" 5", 7}, {"99999999999999999999", 7},
    };
    for (const auto& c : cases) {
        ScopedClockSpeed speed(7);
        if (c.value != nullptr)
            setenv("VIZEDO_CLOCK_SPEED", c.value, 1);
        else
            unsetenv("VIZEDO_CLOCK_SPEED");
        platform::SetClockSpeedFromEnvironment();
        EXPECT_EQ(platform::ClockSpeed(), c.expected) << (c.value ? c.value : "(unset)");
    }
    unsetenv("VIZEDO_CLOCK_SPEED");
}

}  // namespace
