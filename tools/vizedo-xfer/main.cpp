// vizedo-xfer: the command-line transfer tool. See XferUsage.cpp for what it does.
#include "platform/Clock.h"
#include "platform/StopSignals.h"
#include "platform/Terminal.h"
#include "tools/vizedo-xfer/BenchRunner.h"
#include "tools/vizedo-xfer/XferOptions.h"
#include "tools/vizedo-xfer/XferResult.h"
#include "tools/vizedo-xfer/XferUsage.h"

#include <cstdio>

int main(int argc, char** argv)
{
    XferOptions options;
    std::string error;
    // Help and argument errors return before any signal handler or port is set up; a bad argument
    // exits with EXIT_XFER_USAGE.
    switch (ParseXferArguments(argc, argv, &options, &error)) {
    case ParseOutcome::Help:
        std::fputs(g_xferUsage, stdout);
        return EXIT_XFER_SUCCESS;
    case ParseOutcome::Error:
        std::fprintf(stderr, "vizedo-xfer: %s\nTry 'vizedo-xfer --help'.\n", error.c_str());
        return EXIT_XFER_USAGE;
    case ParseOutcome::Run:
        break;
    }
    platform::SetClockSpeedFromEnvironment();
    CStopSignals signals;   // before the session starts any thread
    if (!signals.error().empty()) {
        std::fprintf(stderr, "vizedo-xfer: %s\n", signals.error().c_str());
        return EXIT_XFER_SETUP;
    }
    // Progress is redrawn in place only when stderr is a terminal.
    CBenchRunner runner(options, stdout, stderr, platform::IsTerminal(stderr));
    // The runner polls the pending stop signals between waits, and its return value becomes the
    // process exit status.
    return runner.Run([&signals] { return signals.Pending(); });
}
