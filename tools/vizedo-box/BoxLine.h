// The box's end of the serial line as its protocol code sees it: timed reads, writes, pauses
// and whether the box has been told to stop. No OS calls here, so the protocol side can run
// over any line.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>

namespace box {

using Millis = std::chrono::milliseconds;

// What a read gives when no byte came in time, or the box is stopping.
constexpr int NO_BYTE = -1;

class CBoxLine {
public:
    virtual ~CBoxLine() = default;

    // The next byte from the PC within `wait`, else NO_BYTE (at once once the box is stopping).
    virtual int ReadByte(Millis wait) = 0;
    // Sends the bytes to the PC; false when the line no longer takes them.
    virtual bool Write(const std::uint8_t* data, std::size_t length) = 0;
    // Takes back bytes sent earlier that the PC has not read yet.
    virtual void Withdraw() = 0;
    // Waits `wait`, or less when the box is told to stop meanwhile.
    virtual void Pause(Millis wait) = 0;
    virtual bool Stopping() = 0;
};

}  // namespace box
