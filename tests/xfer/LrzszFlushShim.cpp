// LD_PRELOAD shim for lrzsz in tests: its flushes do on a pty what they do on a real line.
//
// Output: lrzsz ends with tcdrain() and tcflush(TCIOFLUSH). On a pty tcdrain does not wait, so
// the flush can destroy its last byte (an ACK). On a real UART the drain would have sent it, so
// output is never flushed here: TCIOFLUSH flushes input only and TCOFLUSH does nothing.
//
// Input: lrzsz sends 'C', NAK or ACK and flushes its input at once. On a real line no answer
// can arrive before the byte sent has left, so that flush drops only what was queued before the
// send. On a pty the answer may already be there and goes with it: a Y-Modem header cut that way
// makes rb abort. So the input queue length is noted at each send, and a flush with no read of
// the line since then drops only that many bytes; any other flush drops all input.
//
// lrzsz sends through stdio (fflush) and write(), reads with read(), and flushes through both
// tcflush() and ioctl(TCFLSH).
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <dlfcn.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

namespace {

constexpr int UNKNOWN = -1;

// Input bytes queued on the line when lrzsz last sent; UNKNOWN once it has read since.
int g_queuedAtSend = UNKNOWN;

template <typename F>
F Next(const char* name)
{
    return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}

int RealIoctl(int fd, unsigned long request, void* arg)
{
    static const auto next = Next<int (*)(int, unsigned long, void*)>("ioctl");
    return next(fd, request, arg);
}

ssize_t RealRead(int fd, void* buffer, size_t count)
{
    static const auto next = Next<ssize_t (*)(int, void*, size_t)>("read");
    return next(fd, buffer, count);
}

void NoteSend(int fd)
{
    int queued = 0;
    if (fd != STDERR_FILENO && isatty(fd))
        g_queuedAtSend = RealIoctl(fd, FIONREAD, &queued) == 0 ? queued : UNKNOWN;
}

// Reads away the bytes that were queued at the last send; they are the oldest ones.
int DropQueuedAtSend(int fd)
{
    char sink[256];
    int left = g_queuedAtSend;
    while (left > 0) {
        ssize_t n = RealRead(fd, sink, std::min<size_t>(static_cast<size_t>(left), sizeof sink));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return -1;
        left -= static_cast<int>(n);
    }
    return 0;
}

int FlushInput(int fd)
{
    int result = g_queuedAtSend == UNKNOWN
                     ? RealIoctl(fd, TCFLSH, reinterpret_cast<void*>(static_cast<long>(TCIFLUSH)))
                     : DropQueuedAtSend(fd);
    g_queuedAtSend = UNKNOWN;
    return result;
}

int Flush(int fd, int queue)
{
    switch (queue) {
    case TCOFLUSH:
        return 0;
    case TCIFLUSH:
    case TCIOFLUSH:
        return FlushInput(fd);
    default:
        return RealIoctl(fd, TCFLSH, reinterpret_cast<void*>(static_cast<long>(queue)));
    }
}

}  // namespace

extern "C" int tcflush(int fd, int queue)
{
    return Flush(fd, queue);
}

extern "C" int ioctl(int fd, unsigned long request, ...)
{
    __builtin_va_list args;
    __builtin_va_start(args, request);
    void* arg = __builtin_va_arg(args, void*);
    __builtin_va_end(args);
    if (request != TCFLSH)
        return RealIoctl(fd, request, arg);
    return Flush(fd, static_cast<int>(reinterpret_cast<long>(arg)));
}

extern "C" ssize_t write(int fd, const void* buffer, size_t count)
{
    static const auto next = Next<ssize_t (*)(int, const void*, size_t)>("write");
    NoteSend(fd);
    return next(fd, buffer, count);
}

extern "C" int fflush(FILE* stream)
{
    static const auto next = Next<int (*)(FILE*)>("fflush");
    NoteSend(stream != nullptr ? fileno(stream) : STDOUT_FILENO);
    return next(stream);
}

extern "C" ssize_t read(int fd, void* buffer, size_t count)
{
    if (isatty(fd))
        g_queuedAtSend = UNKNOWN;
    return RealRead(fd, buffer, count);
}
