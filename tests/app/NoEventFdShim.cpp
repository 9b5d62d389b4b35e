// LD_PRELOAD shim for the program tests: eventfd() fails as on a system out of descriptors, so
// the window's message pump cannot be set up (the toolkit falls back to pipes on its own).
#include <cerrno>
#include <sys/eventfd.h>

extern "C" int eventfd(unsigned int, int)
{
    errno = EMFILE;
    return -1;
}
