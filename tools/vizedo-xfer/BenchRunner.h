// A run of vizedo-xfer on every port it names, all at once: one port thread each (with its
// own session, receive thread and worker), while this thread watches for a stop and redraws
// the view. One port is the same run with a single port thread and the classic output.
#pragma once

#include "tools/vizedo-xfer/XferOptions.h"

#include <cstdio>
#include <functional>

class CBenchRunner {
public:
    CBenchRunner(const XferOptions& options, std::FILE* out, std::FILE* err, bool interactive);

    // Runs every port to its end and returns the exit status: 0 when every transfer
    // succeeded, else the status of the first port (in the order given) that failed.
    // `stopRequested` is asked on this thread only; once true, every port stops as Cancel does.
    int Run(const std::function<bool()>& stopRequested);

private:
    XferOptions m_options;
    std::FILE* m_out;
    std::FILE* m_err;
    bool m_interactive;
};
