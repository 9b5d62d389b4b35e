#include "platform/SerialDevice.h"

#include "platform/SerialDeviceState.h"
#include "platform/Termios2.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <thread>
#include <unistd.h>

namespace platform {

namespace {

using SteadyClock = std::chrono::steady_clock;

// How long an event wait pauses on a lost device before it reports it.
constexpr int LOST_DEVICE_PAUSE_MS = 50;

constexpr short LOST_EVENTS = POLLHUP | POLLERR | POLLNVAL;

bool NodeStillThere(HPORT port)
{
    struct stat st {};
    if (stat(port->node.c_str(), &st) != 0)
        return errno != ENOENT && errno != ENOTDIR;
    return S_ISCHR(st.st_mode) && st.st_rdev == port->rdev;
}

bool ToLineSettings(const DCB& dcb, LineSettings* settings)
{
    static constexpr char PARITY_LETTERS[] = {'N', 'O', 'E', 'M', 'S'};
    if (dcb.BaudRate == 0 || dcb.ByteSize < 5 || dcb.ByteSize > 8 || dcb.Parity > SPACEPARITY
        || (dcb.StopBits != ONESTOPBIT && dcb.StopBits != TWOSTOPBITS))
        return false;
    settings->baud = dcb.BaudRate;
    settings->dataBits = dcb.ByteSize;
    settings->stopBits = dcb.StopBits == TWOSTOPBITS ? 2 : 1;
    settings->parity = PARITY_LETTERS[dcb.Parity];
    settings->parityCheck = dcb.fParity != 0;
    return true;
}

// Waits on the wake-up alone for a short while, so that a caller looping on a lost device
// does not spin, yet a mask change still ends the pause at once.
bool PauseOnLostDevice(HPORT port)
{
    pollfd wake{port->wakeFd, POLLIN, 0};
    if (poll(&wake, 1, LOST_DEVICE_PAUSE_MS) > 0)
        ConsumeWake(port);
    return false;
}

bool HasQueuedInput(HPORT port)
{
    int queued = 0;
    return BufferedInput(port) > 0 || (ioctl(port->fd, FIONREAD, &queued) == 0 && queued > 0);
}

// Waits for the device to take more bytes until `deadline`; false once it has passed.
bool WaitWritable(int fd, SteadyClock::time_point deadline)
{
    auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - SteadyClock::now());
    if (left.count() <= 0)
        return false;
    pollfd out{fd, POLLOUT, 0};
    return poll(&out, 1, static_cast<int>(left.count())) >= 0 || errno == EINTR;
}

// Waits until the device has sent what is queued, 10 ms per byte plus 10 ms at most. A device
// that cannot tell how much is queued is not waited for.
void DrainOutput(int fd)
{
    int queued = 0;
    if (ioctl(fd, TIOCOUTQ, &queued) != 0 || queued <= 0)
        return;
    auto deadline = SteadyClock::now() + std::chrono::milliseconds(10LL * queued + 10);
    while (ioctl(fd, TIOCOUTQ, &queued) == 0 && queued > 0 && SteadyClock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

}  // namespace

// The first way the device was found lost is the one reported.
void MarkLost(HPORT port, DeviceLoss loss, int error)
{
    DeviceLoss none = DeviceLoss::None;
    if (port->loss.compare_exchange_strong(none, loss))
        port->lossError.store(error);
}

// Errors after which the descriptor will never work again.
bool IsLossError(int error)
{
    return error == EIO || error == ENODEV || error == ENXIO;
}

bool CheckNodeNow(HPORT port)
{
    const std::int64_t now = SteadyClock::now().time_since_epoch().count();
    if (now < port->nextNodeCheck.load())
        return true;
    const auto interval = std::chrono::milliseconds(NODE_CHECK_MS);
    port->nextNodeCheck.store(
        now + std::chrono::duration_cast<SteadyClock::duration>(interval).count());
    if (NodeStillThere(port))
        return true;
    MarkLost(port, DeviceLoss::NodeRemoved, ENOENT);
    return false;
}

void ConsumeWake(HPORT port)
{
    std::uint64_t count = 0;
    // A failure leaves nothing to undo: EAGAIN means the signal was already taken.
    [[maybe_unused]] ssize_t n = read(port->wakeFd, &count, sizeof count);
}

bool ConfigureSerialPort(HPORT port, const DCB& dcb)
{
    LineSettings settings {};
    if (port == nullptr || !ToLineSettings(dcb, &settings) || !ApplyLineSettings(port->fd, settings))
        return false;
    const unsigned parityBits = settings.parity == 'N' ? 0 : 1;
    port->bitsPerByte.store(1 + settings.dataBits + parityBits + settings.stopBits);
    port->baud.store(settings.baud);
    return true;
}

bool SetDtr(HPORT port, bool on)
{
    if (port == nullptr)
        return false;
    int bits = TIOCM_DTR;
    if (ioctl(port->fd, on ? TIOCMBIS : TIOCMBIC, &bits) == 0)
        return true;
    return errno == ENOTTY || errno == EINVAL;
}

// Bytes just written are only queued when write() returns: flushing output would destroy a
// reply sent a moment ago (a NAK before the next request). So they are let out, for at most
// the time a write of them is given, and only input is dropped.
bool PurgeSerialPort(HPORT port)
{
    if (port == nullptr)
        return false;
    DrainOutput(port->fd);
    DropBufferedInput(port);
    if (tcflush(port->fd, TCIFLUSH) == 0)
        return true;
    if (IsLossError(errno))
        MarkLost(port, DeviceLoss::IoError, errno);
    return false;
}

bool WriteSerial(HPORT port, const void* buffer, DWORD length, DWORD* bytesWritten)
{
    *bytesWritten = 0;
    if (port == nullptr)
        return false;
    auto deadline = SteadyClock::now() + std::chrono::milliseconds(10ULL * length + 10);
    const char* bytes = static_cast<const char*>(buffer);
    DWORD done = 0;
    while (done < length) {
        ssize_t n = write(port->fd, bytes + done, length - done);
        if (n > 0) {
            done += static_cast<DWORD>(n);
            continue;
        }
        if (n < 0 && errno != EAGAIN && errno != EINTR) {
            if (IsLossError(errno))
                MarkLost(port, DeviceLoss::IoError, errno);
            *bytesWritten = done;
            return done > 0;
        }
        if (!WaitWritable(port->fd, deadline))
            break;
    }
    *bytesWritten = done;
    return true;
}

bool SetEventMask(HPORT port, DWORD mask)
{
    if (port == nullptr)
        return false;
    port->mask.store(mask);
    std::uint64_t one = 1;
    // EAGAIN: the counter is full, so a wake-up is pending anyway.
    return write(port->wakeFd, &one, sizeof one) == sizeof one || errno == EAGAIN;
}

bool WaitSerialEvent(HPORT port, DWORD* events)
{
    *events = 0;
    if (port == nullptr)
        return false;
    for (;;) {
        bool wantInput = (port->mask.load() & EV_RXCHAR) != 0;
        if (wantInput && BufferedInput(port) > 0) {
            *events = EV_RXCHAR;
            return true;
        }
        pollfd fds[2] = {{port->fd, static_cast<short>(wantInput ? POLLIN : 0), 0},
                         {port->wakeFd, POLLIN, 0}};
        const int ready = poll(fds, 2, NODE_CHECK_MS);
        if (ready < 0) {
            if (errno == EINTR)
                continue;
            MarkLost(port, DeviceLoss::IoError, errno);
            return PauseOnLostDevice(port);
        }
        if (ready == 0) {
            if (!CheckNodeNow(port))
                return PauseOnLostDevice(port);
            continue;
        }
        if (fds[1].revents & POLLIN) {
            ConsumeWake(port);
            return true;
        }
        // A hung-up terminal also reports POLLIN; only bytes still queued count as input.
        bool lost = (fds[0].revents & LOST_EVENTS) != 0;
        if (lost && !(wantInput && HasQueuedInput(port))) {
            MarkLost(port, DeviceLoss::HangUp, 0);
            return PauseOnLostDevice(port);
        }
        if (fds[0].revents & (POLLIN | LOST_EVENTS)) {
            *events = EV_RXCHAR;
            return true;
        }
    }
}

int SerialFd(HPORT port)
{
    return port != nullptr ? port->fd : -1;
}

}  // namespace platform
