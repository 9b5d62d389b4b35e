// Ctrl-C, SIGTERM and SIGHUP turned into a flag the waiting loop looks at, like the Cancel
// button. The signals are blocked and read from a signalfd, so no work runs in a signal
// handler and no thread's system call is interrupted. Create it before any other thread, so
// that every thread inherits the blocked mask.
#pragma once

#include <string>

class CStopSignals {
public:
    CStopSignals();
    ~CStopSignals();
    CStopSignals(const CStopSignals&) = delete;
    CStopSignals& operator=(const CStopSignals&) = delete;

    // Empty when the signals are watched; else what failed.
    const std::string& error() const { return m_error; }

    // True once one of the signals has arrived. Never waits.
    bool Pending();

private:
    int m_fd = -1;
    bool m_seen = false;
    std::string m_error;
};
