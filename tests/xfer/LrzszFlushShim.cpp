// LD_PRELOAD shim for lrzsz in tests. lrzsz ends with tcdrain() and tcflush(TCIOFLUSH); on a
// pty tcdrain does not wait, so the flush can destroy its last byte (an ACK). On a real UART
// the drain would have sent it, so the flush only drops input: TCIOFLUSH becomes TCIFLUSH and
// TCOFLUSH does nothing. lrzsz reaches the flush both through tcflush() and ioctl(TCFLSH).
#include <dlfcn.h>
#include <sys/ioctl.h>
#include <termios.h>

namespace {

// The queue selector with output flushing taken out; -1 when nothing is left to flush.
int InputOnly(int queue)
{
    if (queue == TCOFLUSH)
        return -1;
    return queue == TCIOFLUSH ? TCIFLUSH : queue;
}

template <typename F>
F Next(const char* name)
{
    return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}

}  // namespace

extern "C" int tcflush(int fd, int queue)
{
    static const auto next = Next<int (*)(int, int)>("tcflush");
    int kept = InputOnly(queue);
    return kept < 0 ? 0 : next(fd, kept);
}

extern "C" int ioctl(int fd, unsigned long request, ...)
{
    static const auto next = Next<int (*)(int, unsigned long, void*)>("ioctl");
    __builtin_va_list args;
    __builtin_va_start(args, request);
    void* arg = __builtin_va_arg(args, void*);
    __builtin_va_end(args);
    if (request != TCFLSH)
        return next(fd, request, arg);
    int kept = InputOnly(static_cast<int>(reinterpret_cast<long>(arg)));
    return kept < 0 ? 0 : next(fd, request, reinterpret_cast<void*>(static_cast<long>(kept)));
}
