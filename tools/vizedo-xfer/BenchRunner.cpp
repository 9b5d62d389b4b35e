/*
 * Runs each planned port's transfer on a thread of its own. The calling thread asks for a stop
 * every 50 ms and, for a bench, redraws the board every fifth look. Each run reports to its own
 * reporter: a CBenchPortReporter into one shared CBenchBoard for a bench, otherwise a
 * CConsoleReporter. After every thread has joined, the first port in plan order that did not
 * succeed sets the exit status.
 */
#include "tools/vizedo-xfer/BenchRunner.h"

#include "serial/PortProbe.h"
#include "tools/vizedo-xfer/BenchBoard.h"
#include "tools/vizedo-xfer/BenchPlan.h"
#include "tools/vizedo-xfer/BenchPortReporter.h"
#include "tools/vizedo-xfer/ConsoleReporter.h"
#include "tools/vizedo-xfer/PortRun.h"
#include "tools/vizedo-xfer/ReportWriter.h"
#include "tools/vizedo-xfer/XferResult.h"

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

namespace {

constexpr auto LOOK_INTERVAL = std::chrono::milliseconds(50);
// Five looks of 50 ms make 250 ms.
constexpr int LOOKS_PER_REDRAW = 5;   // the view is drawn four times a second

std::vector<CBenchBoard::PortId> PortIds(const std::vector<XferPort>& ports)
{
    std::vector<CBenchBoard::PortId> ids;
    for (const XferPort& port : ports)
        ids.push_back({port.name, port.device.empty() ? ComPortDevice(port.number) : port.device});
    return ids;
}

}  // namespace

CBenchRunner::CBenchRunner(const XferOptions& options, std::FILE* out, std::FILE* err,
                           bool interactive)
    : m_options(options), m_out(out), m_err(err), m_interactive(interactive)
{
}

int CBenchRunner::Run(const std::function<bool()>& stopRequested)
{
    std::vector<XferPort> ports;
    std::string error;
    switch (PlanPorts(m_options, &ports, &error)) {
    case PlanOutcome::Ready:
        break;
    case PlanOutcome::BadArguments:
        std::fprintf(m_err, "vizedo-xfer: %s\n", error.c_str());
        return EXIT_XFER_USAGE;
    case PlanOutcome::BadFolder:
        std::fprintf(m_err, "vizedo-xfer: %s\n", error.c_str());
        return EXIT_XFER_FILE;
    }
    CReportWriter report;
    // The report is opened before any thread starts. Runs are handed a pointer to it only when it
    // is open.
    if (!m_options.report.empty() && !report.Open(m_options.report, &error)) {
        std::fprintf(m_err, "vizedo-xfer: %s\n", error.c_str());
        return EXIT_XFER_FILE;
    }
    // One port without repeat keeps the classic output; anything more is shown as a bench.
    const bool bench = ports.size() > 1 || m_options.repeat;
    std::unique_ptr<CBenchBoard> board;
    std::vector<std::unique_ptr<CXferReporter>> views;
    if (bench)
        board = std::make_unique<CBenchBoard>(m_err, m_out, m_interactive, m_options.repeat,
                                              PortIds(ports));
    std::vector<std::unique_ptr<CPortRun>> runs;
    for (std::size_t i = 0; i < ports.size(); ++i) {
        if (bench)
            views.push_back(std::make_unique<CBenchPortReporter>(*board, i));
        else
            views.push_back(std::make_unique<CConsoleReporter>(m_out, m_err, m_interactive));
        // Each run holds a reference to its reporter, so `views` has to outlive `runs`. The
        // unique_ptrs keep each reporter's address fixed while the vector grows.
        runs.push_back(std::make_unique<CPortRun>(m_options, ports[i], *views.back(),
                                                  report.IsOpen() ? &report : nullptr));
    }

    // Every session looks at the ports once per process when it is made; done here first, the
    // ports' threads only read what it found.
    if (!g_bPortsProbed)
        ProbeAllPorts();
    // `stop` is only ever set, never cleared, and each run reads it through its own lambda.
    // `running` counts down as the threads finish.
    std::atomic<bool> stop{false};
    std::atomic<std::size_t> running{runs.size()};
    std::vector<std::thread> threads;
    for (auto& run : runs) {
        // Each thread refers to its element of `runs`, so the vector must not change until the
        // threads have joined.
        threads.emplace_back([&stop, &running, &run] {
            run->Run([&stop] { return stop.load(); });
            --running;
        });
    }
    // The loop sleeps before each look, so it lasts at least 50 ms even when every run ends at
    // once. `stopRequested` is no longer asked once `stop` is set.
    for (int look = 1; running > 0; ++look) {
        std::this_thread::sleep_for(LOOK_INTERVAL);
        if (!stop && stopRequested())
            stop = true;
        if (board && look % LOOKS_PER_REDRAW == 0)
            board->Redraw();
    }
    // Joining before the summary makes sure every Ended call has reached the board.
    for (std::thread& thread : threads)
        thread.join();
    if (board)
        board->PrintSummary();
    for (const auto& run : runs) {
        // When several ports fail, only the first one's status in plan order is returned.
        if (run->Status() != EXIT_XFER_SUCCESS)
            return run->Status();
    }
    return EXIT_XFER_SUCCESS;
}
