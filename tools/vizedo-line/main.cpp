// vizedo-line: a null-modem line emulator between two ptys. See LineUsage.cpp.
#include "platform/StopSignals.h"
#include "tools/vizedo-line/LineOptions.h"
#include "tools/vizedo-line/LineRelay.h"
#include "tools/vizedo-line/LineUsage.h"

#include <csignal>
#include <cstdio>

namespace {

// The exit statuses. 3 covers both failing to set up the stop signals and an end that cannot be
// opened; 4 is a trace file that cannot be created.
enum LineExit : int {
    EXIT_LINE_STOPPED = 0,
    EXIT_LINE_USAGE = 2,
    EXIT_LINE_END = 3,
    EXIT_LINE_TRACE = 4,
};

int Complain(const std::string& message, int status)
{
    std::fprintf(stderr, "vizedo-line: %s\n", message.c_str());
    return status;
}

}  // namespace

int main(int argc, char** argv)
{
    line::LineOptions options;
    std::string error;
    switch (line::ParseLineArguments(argc, argv, &options, &error)) {
    case line::LineParse::Help:
        std::fputs(line::g_lineUsage, stdout);
        return EXIT_LINE_STOPPED;
    case line::LineParse::Error:
        std::fprintf(stderr, "vizedo-line: %s\nTry 'vizedo-line --help'.\n", error.c_str());
        return EXIT_LINE_USAGE;
    case line::LineParse::Run:
        break;
    }
    // A launcher that stops reading our lines must not kill us before the links are removed.
    std::signal(SIGPIPE, SIG_IGN);
    CStopSignals signals;
    if (!signals.error().empty())
        return Complain(signals.error(), EXIT_LINE_END);
    line::CLineTrace trace(line::Clock::now());
    // The trace object exists even when no trace was asked for. It then stays closed, and all its
    // writers do nothing.
    if (!options.trace.empty() && !trace.Open(options.trace, &error))
        return Complain(error, EXIT_LINE_TRACE);
    line::CLineEnd a(options.a.kind, options.a.path);
    line::CLineEnd b(options.b.kind, options.b.path);
    // The `||` stops at the first failure, so `b` is not opened when `a` fails, and `error` holds
    // only that first failure's text.
    if (!a.Open(&error) || !b.Open(&error))
        return Complain(error, EXIT_LINE_END);
    line::CLineDirection aToB("a>b", options.Direction(true), &trace);
    line::CLineDirection bToA("b>a", options.Direction(false), &trace);
    // The ready line appears only after both ends are open. It is flushed so that a program
    // reading this output through a pipe sees the paths at once.
    std::printf("ready %s %s\n", a.path().c_str(), b.path().c_str());
    std::fflush(stdout);
    // Run returns once the stop signals report a pending stop, and that is an ordinary exit.
    line::CLineRelay(a, b, aToB, bToA, trace, [&signals] { return signals.Pending(); }).Run();
    return EXIT_LINE_STOPPED;
}
