// The one clock behind every sleep and poll of the tool. Tests raise its speed so that
// waits counted in thousands of 1-ms polls pass quickly; no count in the callers changes.
#pragma once

#include <chrono>

namespace platform {

// Sleeps `ms` milliseconds of platform time (a yield when the speed makes it shorter than 1 us).
void Sleep(unsigned ms);

// Platform time `ms` expressed in real time at the current speed.
std::chrono::microseconds ScaledDuration(unsigned ms);

// Real time `real` expressed in platform time at the current speed (ScaledDuration's inverse).
std::chrono::milliseconds PlatformDuration(std::chrono::steady_clock::duration real);

// 1 is real time; N makes every platform millisecond last 1/N ms.
void SetClockSpeed(unsigned factor);
unsigned ClockSpeed();

// Takes the speed from $VIZEDO_CLOCK_SPEED when it holds a whole number from 1 to 1000000, so
// that tests can run a program's long waits in seconds; anything else leaves real time.
void SetClockSpeedFromEnvironment();

}  // namespace platform
