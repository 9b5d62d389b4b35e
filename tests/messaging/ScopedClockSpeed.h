// Runs the platform clock at a given speed for one scope.
#pragma once

#include "platform/Clock.h"

class ScopedClockSpeed {
public:
    explicit ScopedClockSpeed(unsigned factor) { platform::SetClockSpeed(factor); }
    ~ScopedClockSpeed() { platform::SetClockSpeed(1); }
    ScopedClockSpeed(const ScopedClockSpeed&) = delete;
    ScopedClockSpeed& operator=(const ScopedClockSpeed&) = delete;
};
