// A serial device opened for one owner: exclusive open, line configuration from a DCB,
// modem lines, queue length, reads that never wait, bounded writes and an event wait.
#pragma once

#include "platform/PortFailure.h"
#include "platform/WinTypes.h"

#include <chrono>
#include <string>

namespace platform {

struct SerialDevice;
using HPORT = SerialDevice*;

// nullptr when the device is missing, refused, not a terminal, or held by another program (a
// live lock file, flock or exclusive mode); `failure`, when given, then says why. While open,
// the port holds the device's lock file; closing removes it.
HPORT OpenSerialPort(const std::string& path, PortFailure* failure = nullptr);
void CloseSerialPort(HPORT port);

// True once an operation has found the device gone: hung up, an I/O error, or its node
// removed or replaced. `failure` then says how. The descriptor stays open until the close.
bool SerialDeviceLost(HPORT port, PortFailure* failure = nullptr);

// The line configuration of a DCB; false when the device cannot do it (data bits outside
// 5..8, 1.5 stop bits, parity above 4, a baud rate the device refuses).
bool ConfigureSerialPort(HPORT port, const DCB& dcb);

// Raises or drops DTR. Devices without modem lines (ptys) refuse it; that is not an error.
bool SetDtr(HPORT port, bool on);

// Lets queued output go out (bounded by the write time-out) and discards queued input.
bool PurgeSerialPort(HPORT port);

// Bytes waiting in the input queue; false when the device is lost. Now and then it also looks
// whether the device's node is still there.
bool InputQueueLength(HPORT port, DWORD* count);

enum class InputWait {
    Ready,      // `length` bytes are queued
    TimedOut,   // the deadline passed first
    Woken,      // SetEventMask was called meanwhile (by a thread that wants the reader to stop)
    Lost,       // the device has gone
};

// Waits until `length` bytes are queued or `deadline` has passed, without spinning: it sleeps
// in poll() until a byte arrives, then for the line time of the bytes still missing at the
// configured baud rate (at most 10 ms at a time), and in poll() again whenever nothing new
// came. `burst` (at least `length`) is how many bytes are known to be on their way as one
// burst: once bytes flow, the wait sleeps until more of the burst has crossed the line rather
// than end at the first byte, so a caller that reads a block byte by byte wakes a few times
// per block, not once per byte. A caller that wants to be stoppable looks at its flags after
// Woken and waits again.
InputWait WaitSerialInput(HPORT port, DWORD length, DWORD burst,
                          std::chrono::steady_clock::time_point deadline);

// Reads what is queued, up to `length`, never waiting. False on a read error or a lost device.
bool ReadSerial(HPORT port, void* buffer, DWORD length, DWORD* bytesRead);

// Writes `length` bytes, giving up after 10 * length + 10 ms; `bytesWritten` holds the count
// the device took. False when nothing could be written because of an error.
bool WriteSerial(HPORT port, const void* buffer, DWORD length, DWORD* bytesWritten);

// Setting the mask wakes a pending WaitSerialEvent; a mask of 0 makes it return with 0.
bool SetEventMask(HPORT port, DWORD mask);

// Waits until bytes arrive (EV_RXCHAR in the mask) or the mask is changed. On return `events`
// holds EV_RXCHAR or 0. False when the device is lost (after a pause, so callers don't spin);
// a device whose node is removed while nothing arrives is found lost within a second.
bool WaitSerialEvent(HPORT port, DWORD* events);

// Whether a COM device exists: absent when the open fails as IsAbsentDeviceError says (no
// node, or a ttyS node without a UART); present when it opens or fails any other way.
// Changes no line setting and takes no lock file.
bool ProbeSerialDevice(const std::string& path);

// What the device is set to now, for checks and diagnostics.
struct LineSettings {
    unsigned baud;
    unsigned dataBits;
    unsigned stopBits;      // 1 or 2
    char parity;            // 'N', 'O', 'E', 'M', 'S'
    bool parityCheck;       // INPCK
};
bool QueryLineSettings(int fd, LineSettings* settings);
int SerialFd(HPORT port);

}  // namespace platform
