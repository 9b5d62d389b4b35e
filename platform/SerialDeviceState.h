// What an open serial port holds. Shared by the files that open and use it; nothing outside
// platform/ sees it.
#pragma once

#include "platform/WinTypes.h"

#include <atomic>
#include <cstdint>
#include <string>
#include <sys/types.h>

namespace platform {

enum class DeviceLoss : int { None, HangUp, IoError, NodeRemoved };

struct SerialDevice {
    int fd;
    int wakeFd;                       // eventfd: a mask change wakes a pending event wait
    std::string node;                 // the device node itself, links followed
    dev_t rdev;                       // the device number it had when opened
    std::string lockPath;             // our lock file; empty when none could be written
    std::atomic<DWORD> mask{0};
    std::atomic<DeviceLoss> loss{DeviceLoss::None};
    std::atomic<int> lossError{0};
    std::atomic<std::int64_t> nextNodeCheck{0};   // steady-clock ticks
};

}  // namespace platform
