// A forked copy of the test process that sets something up (opens a port, starts a transfer),
// tells the test whether that worked, and then waits to be ended by a signal, or aborts at once:
// a program that holds a port and then crashes or is killed.
#pragma once

#include <functional>
#include <sys/types.h>

class ForkedHolder {
public:
    enum class Then { WaitForSignal, Abort };

    ForkedHolder(const std::function<bool()>& setUp, Then then);
    ~ForkedHolder();   // kills and reaps it when End was not called
    ForkedHolder(const ForkedHolder&) = delete;
    ForkedHolder& operator=(const ForkedHolder&) = delete;

    pid_t pid() const { return m_pid; }
    bool ready() const { return m_ready; }

    // Sends `sig` (none when 0) and returns the raw status of its end.
    int End(int sig);

private:
    pid_t m_pid = -1;
    bool m_ready = false;
};
