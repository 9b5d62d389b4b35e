// What an open serial port holds. Shared by the files that open and use it; nothing outside
// platform/ sees it.
#pragma once

#include "platform/WinTypes.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <sys/types.h>

namespace platform {

enum class DeviceLoss : int { None, HangUp, IoError, NodeRemoved };

// How often a device that shows no other sign of life is looked for in its folder.
constexpr int NODE_CHECK_MS = 1000;

// Bytes taken from the device ahead of the reads that ask for them, so that a wait for input
// can drain the device in one call and a caller that reads byte by byte costs no system call
// per byte. To callers they are part of the input queue.
struct InputAhead {
    static constexpr std::size_t CAPACITY = 8192;

    std::mutex lock;
    std::uint8_t bytes[CAPACITY];
    std::size_t begin = 0;
    std::size_t end = 0;
};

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
    // The configured line: how long a byte takes to arrive. 0 while not configured.
    std::atomic<unsigned> baud{0};
    std::atomic<unsigned> bitsPerByte{10};
    InputAhead ahead{};
};

// Shared by the files that read the device.
void MarkLost(SerialDevice* port, DeviceLoss loss, int error);
bool IsLossError(int error);
// False once the device's node has gone; looks at most once a second.
bool CheckNodeNow(SerialDevice* port);
void ConsumeWake(SerialDevice* port);

// The input taken ahead: how many bytes wait there, taking them, and dropping them all.
std::size_t BufferedInput(SerialDevice* port);
std::size_t TakeBufferedInput(SerialDevice* port, void* buffer, std::size_t length);
void DropBufferedInput(SerialDevice* port);

}  // namespace platform
