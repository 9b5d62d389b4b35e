#include "tools/vizedo-xfer/PortRun.h"

#include "tools/vizedo-xfer/XferClient.h"
#include "tools/vizedo-xfer/XferResult.h"

#include <chrono>
#include <thread>

namespace {

constexpr auto REOPEN_PAUSE = std::chrono::seconds(1);
constexpr auto STOP_LOOK = std::chrono::milliseconds(50);

void PauseUnlessStopped(const std::function<bool()>& stopRequested)
{
    const auto until = std::chrono::steady_clock::now() + REOPEN_PAUSE;
    while (std::chrono::steady_clock::now() < until && !stopRequested())
        std::this_thread::sleep_for(STOP_LOOK);
}

}  // namespace

CPortRun::CPortRun(const XferOptions& options, const XferPort& port, CXferReporter& view,
                   CReportWriter* report)
    : m_options(options), m_port(port), m_view(view), m_report(report)
{
}

void CPortRun::Run(const std::function<bool()>& stopRequested)
{
    for (unsigned boxes = 0;;) {
        m_opened = false;
        m_sawData = false;
        int status = 0;
        bool counted = false;
        {
            CXferClient client(m_options, m_port, *this);
            status = client.Run(stopRequested);
            counted = Counts(client.Outcome());
        }
        if (counted) {
            ++boxes;
            if (m_status == 0)
                m_status = status;
        }
        m_retrying = status == EXIT_XFER_PORT;
        if (!GoesOn(status, boxes, stopRequested)) {
            // A port that never opened in all that time has failed, though it met no box.
            if (boxes == 0 && m_retrying)
                m_status = EXIT_XFER_PORT;
            return;
        }
        if (status == EXIT_XFER_PORT || status == EXIT_XFER_LINE_LOST)
            PauseUnlessStopped(stopRequested);
    }
}

bool CPortRun::GoesOn(int status, unsigned boxes, const std::function<bool()>& stopRequested) const
{
    if (!m_options.repeat || stopRequested() || status == EXIT_XFER_FILE)
        return false;
    return !m_options.count || boxes < *m_options.count;
}

// In repeat mode a try that could not open the port, or that a stop or a lost line ended
// while it waited for a box, is no box of its own.
bool CPortRun::Counts(const TransferOutcome& outcome) const
{
    if (!m_options.repeat)
        return true;
    if (outcome.status == EXIT_XFER_PORT)
        return false;
    if (outcome.status == EXIT_XFER_STOPPED || outcome.status == EXIT_XFER_LINE_LOST)
        return m_sawData;
    return true;
}

void CPortRun::Started()
{
    m_opened = true;
    ReleaseHeld();
    m_view.Started();
}

void CPortRun::Progress(std::uint32_t done, std::uint32_t total)
{
    m_sawData = m_sawData || total != 0;
    m_view.Progress(done, total);
}

void CPortRun::Notice(const std::string& line)
{
    if (m_opened)
        m_view.Notice(line);
    else
        m_held.push_back(line);
}

void CPortRun::Result(const std::string& words)
{
    m_view.Result(words);
}

void CPortRun::Ended(const TransferOutcome& outcome)
{
    if (!Counts(outcome)) {
        // Why the port does not open is told once, not at every try.
        if (m_retrying)
            m_held.clear();
        ReleaseHeld();
        return;
    }
    ReleaseHeld();
    m_view.Ended(outcome);
    std::string error;
    if (m_report != nullptr &&
        !m_report->Write(outcome, m_options.direction, m_options.protocol, &error))
        m_view.Notice(error);
}

void CPortRun::ReleaseHeld()
{
    for (const std::string& line : m_held)
        m_view.Notice(line);
    m_held.clear();
}
