/*
 * Forks a child that runs setUp and reports the result through a pipe, then either pauses until
 * signalled or aborts. The parent blocks on that one byte, so ready() is settled when the
 * constructor returns. End or the destructor signals and reaps the child.
 */
#include "tests/support/ForkedHolder.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

ForkedHolder::ForkedHolder(const std::function<bool()>& setUp, Then then)
{
    int ready[2];
    // O_CLOEXEC keeps both pipe ends out of any program either process execs.
    if (pipe2(ready, O_CLOEXEC) != 0) {
        ADD_FAILURE() << "pipe2 failed";
        return;
    }
    m_pid = fork();
    if (m_pid == 0) {
        close(ready[0]);
        const char done = setUp() ? '1' : '0';
        if (write(ready[1], &done, 1) == 1 && then == Then::WaitForSignal) {
            for (;;)
                pause();
        }
        // Reached when the report could not be written or Then::Abort was chosen, so the child
        // ends by SIGABRT.
        abort();
    }
    // The parent's write end must close, or read would never see end of file should the child die
    // before writing.
    close(ready[1]);
    char done = '0';
    // read returns 0 when the child closed its end without writing, which leaves ready false.
    m_ready = m_pid > 0 && read(ready[0], &done, 1) == 1 && done == '1';
    close(ready[0]);
    if (m_pid < 0)
        ADD_FAILURE() << "fork failed";
}

ForkedHolder::~ForkedHolder()
{
    if (m_pid > 0)
        End(SIGKILL);
}

int ForkedHolder::End(int sig)
{
    if (m_pid <= 0)
        return -1;
    if (sig != 0)
        kill(m_pid, sig);
    int status = 0;
    if (waitpid(m_pid, &status, 0) != m_pid)
        status = -1;
    // Reset, so a later End or the destructor returns -1 without waiting again.
    m_pid = -1;
    return status;
}
