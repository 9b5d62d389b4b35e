// The input side of an open serial device: the bytes taken ahead of the reads, the queue
// length, reads that never wait, and the wait for a number of bytes.
#include "platform/SerialDevice.h"

#include "platform/SerialDeviceState.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace platform {

namespace {

using SteadyClock = std::chrono::steady_clock;
using Lock = std::lock_guard<std::mutex>;

// The longest sleep for bytes on their way: a block at a slow rate, or bytes that came in one
// burst after all, are looked at again this soon.
constexpr auto LONGEST_LINE_SLEEP = std::chrono::milliseconds(50);

std::size_t Buffered(const InputAhead& ahead)
{
    return ahead.end - ahead.begin;
}

std::size_t Take(InputAhead& ahead, void* buffer, std::size_t length)
{
    const std::size_t count = std::min(length, Buffered(ahead));
    std::memcpy(buffer, ahead.bytes + ahead.begin, count);
    ahead.begin += count;
    if (ahead.begin == ahead.end)
        ahead.begin = ahead.end = 0;
    return count;
}

// One read() of what the device holds; the count, 0 when nothing is queued, -1 when the read
// failed (a hang-up or an I/O error marks the device lost).
ssize_t ReadDevice(HPORT port, void* buffer, std::size_t length)
{
    for (;;) {
        const ssize_t n = read(port->fd, buffer, length);
        if (n > 0)
            return n;
        if (n < 0 && errno == EINTR)
            continue;
        // Nothing queued is EAGAIN; an end of file on a terminal means it was hung up.
        if (n < 0 && errno == EAGAIN)
            return 0;
        if (n == 0)
            MarkLost(port, DeviceLoss::HangUp, 0);
        else if (IsLossError(errno))
            MarkLost(port, DeviceLoss::IoError, errno);
        return -1;
    }
}

// Moves what the device holds into the bytes taken ahead; false when the device is lost.
// `queued` is then the whole input queue, the device's own part included when ours is full.
bool FillAhead(HPORT port, std::size_t* queued, bool* full)
{
    Lock hold(port->ahead.lock);
    InputAhead& ahead = port->ahead;
    if (ahead.begin > 0) {
        std::memmove(ahead.bytes, ahead.bytes + ahead.begin, Buffered(ahead));
        ahead.end -= ahead.begin;
        ahead.begin = 0;
    }
    *full = ahead.end == InputAhead::CAPACITY;
    if (!*full) {
        const ssize_t n = ReadDevice(port, ahead.bytes + ahead.end, InputAhead::CAPACITY - ahead.end);
        if (n < 0)
            return false;
        ahead.end += static_cast<std::size_t>(n);
        *full = ahead.end == InputAhead::CAPACITY;
    }
    *queued = ahead.end;
    int more = 0;
    if (*full && ioctl(port->fd, FIONREAD, &more) == 0)
        *queued += static_cast<std::size_t>(more);
    return true;
}

enum class Pause { Over, Woken, Lost };

// ppoll() on `fds` for `wait` (nothing when it has passed already).
int PollFor(pollfd* fds, nfds_t count, SteadyClock::duration wait)
{
    const auto ns = std::max<std::int64_t>(
        0, std::chrono::duration_cast<std::chrono::nanoseconds>(wait).count());
    const timespec timeout{static_cast<time_t>(ns / 1000000000), static_cast<long>(ns % 1000000000)};
    return ppoll(fds, count, &timeout, nullptr);
}

Pause Woken(HPORT port)
{
    ConsumeWake(port);
    return Pause::Woken;
}

// Sleeps until the next byte arrives (the device's queue is empty now), or the deadline, or a
// wake-up; at most NODE_CHECK_MS, so that a removed node is noticed.
Pause AwaitByte(HPORT port, SteadyClock::time_point deadline)
{
    const auto left = std::min<SteadyClock::duration>(
        deadline - SteadyClock::now(), std::chrono::milliseconds(NODE_CHECK_MS));
    pollfd fds[2] = {{port->fd, POLLIN, 0}, {port->wakeFd, POLLIN, 0}};
    if (PollFor(fds, 2, left) < 0) {
        if (errno == EINTR)
            return Pause::Over;
        MarkLost(port, DeviceLoss::IoError, errno);
        return Pause::Lost;
    }
    if (fds[1].revents & POLLIN)
        return Woken(port);
    // A hang-up shows as an end of file at the next read; a dead descriptor never will.
    if (fds[0].revents & (POLLERR | POLLNVAL)) {
        MarkLost(port, DeviceLoss::IoError, EIO);
        return Pause::Lost;
    }
    return Pause::Over;
}

// The line time of `missing` bytes at the configured rate, capped.
SteadyClock::duration LineTime(HPORT port, std::size_t missing)
{
    const unsigned baud = port->baud.load();
    if (baud == 0)
        return LONGEST_LINE_SLEEP;
    const std::uint64_t bits = std::uint64_t{missing} * port->bitsPerByte.load();
    const auto time = std::chrono::microseconds(bits * 1000000 / baud);
    return std::min<SteadyClock::duration>(time, LONGEST_LINE_SLEEP);
}

// Sleeps while the bytes still missing cross the line; only a wake-up ends it early.
Pause AwaitLineTime(HPORT port, std::size_t missing, SteadyClock::time_point deadline)
{
    const auto sleep = std::min(LineTime(port, missing), deadline - SteadyClock::now());
    pollfd wake{port->wakeFd, POLLIN, 0};
    return PollFor(&wake, 1, sleep) > 0 ? Woken(port) : Pause::Over;
}

}  // namespace

std::size_t BufferedInput(HPORT port)
{
    Lock hold(port->ahead.lock);
    return Buffered(port->ahead);
}

std::size_t TakeBufferedInput(HPORT port, void* buffer, std::size_t length)
{
    Lock hold(port->ahead.lock);
    return Take(port->ahead, buffer, length);
}

void DropBufferedInput(HPORT port)
{
    Lock hold(port->ahead.lock);
    port->ahead.begin = port->ahead.end = 0;
}

bool InputQueueLength(HPORT port, DWORD* count)
{
    *count = 0;
    int queued = 0;
    if (port == nullptr)
        return false;
    if (ioctl(port->fd, FIONREAD, &queued) != 0) {
        // A hung-up terminal answers every request with EIO.
        if (IsLossError(errno))
            MarkLost(port, DeviceLoss::IoError, errno);
        return false;
    }
    if (!CheckNodeNow(port))
        return false;
    *count = static_cast<DWORD>(BufferedInput(port) + static_cast<std::size_t>(queued));
    return true;
}

// The bytes taken ahead come first; the device's own queue gives the rest.
bool ReadSerial(HPORT port, void* buffer, DWORD length, DWORD* bytesRead)
{
    *bytesRead = 0;
    if (port == nullptr)
        return false;
    if (length == 0)
        return true;
    Lock hold(port->ahead.lock);
    const std::size_t taken = Take(port->ahead, buffer, length);
    ssize_t n = 0;
    if (taken < length)
        n = ReadDevice(port, static_cast<char*>(buffer) + taken, length - taken);
    *bytesRead = static_cast<DWORD>(taken + static_cast<std::size_t>(std::max<ssize_t>(n, 0)));
    return n >= 0 || taken > 0;
}

InputWait WaitSerialInput(HPORT port, DWORD length, DWORD burst, SteadyClock::time_point deadline)
{
    if (port == nullptr)
        return InputWait::Lost;
    // A reader that takes byte after byte finds them here without a system call.
    if (BufferedInput(port) >= length)
        return InputWait::Ready;
    const std::size_t target = std::max(length, burst);
    std::size_t seen = 0;
    bool slept = false;
    for (;;) {
        std::size_t queued = 0;
        bool full = false;
        if (!FillAhead(port, &queued, &full) || !CheckNodeNow(port))
            return InputWait::Lost;
        if (queued >= target || (queued >= length && slept))
            return InputWait::Ready;
        if (SteadyClock::now() >= deadline)
            return queued >= length ? InputWait::Ready : InputWait::TimedOut;
        // Bytes that came since the last look are the start of more on their way; with none,
        // only the next byte's arrival is worth waking for.
        const bool arriving = queued > seen || full;
        seen = queued;
        const Pause pause = arriving ? AwaitLineTime(port, target - queued, deadline)
                                     : AwaitByte(port, deadline);
        slept = slept || arriving;
        if (pause == Pause::Woken)
            return InputWait::Woken;
        if (pause == Pause::Lost)
            return InputWait::Lost;
    }
}

}  // namespace platform
