/*
 * Answers about the descriptor behind a stdio stream through isatty and the TIOCGWINSZ request; a
 * stream without a descriptor counts as no terminal.
 */
#include "platform/Terminal.h"

#include <sys/ioctl.h>
#include <unistd.h>

namespace platform {

bool IsTerminal(std::FILE* stream)
{
    const int fd = fileno(stream);
    return fd >= 0 && isatty(fd) == 1;
}

int TerminalColumns(std::FILE* stream)
{
    const int fd = fileno(stream);
    winsize size{};
    if (fd < 0 || ioctl(fd, TIOCGWINSZ, &size) != 0)
        return 0;
    return size.ws_col;
}

}  // namespace platform
