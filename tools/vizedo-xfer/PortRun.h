// The transfers of one port, on a thread of its own: one, or in repeat mode one box after
// another until stopped or `--count` boxes are done. Each transfer's end goes to the view and
// to the report. In repeat mode a port that cannot be opened (an adapter unplugged) is tried
// again every second, told once rather than at every try; a stop, or a box switched off, that
// finds the port still waiting for its next box is no failed box. A port that never opens
// fails the run.
#pragma once

#include "tools/vizedo-xfer/ReportWriter.h"
#include "tools/vizedo-xfer/XferOptions.h"
#include "tools/vizedo-xfer/XferPort.h"
#include "tools/vizedo-xfer/XferReporter.h"

#include <functional>
#include <string>
#include <vector>

class CPortRun final : public CXferReporter {
public:
    // `view` and `report` (null: no report) outlive the run.
    CPortRun(const XferOptions& options, const XferPort& port, CXferReporter& view,
             CReportWriter* report);

    // Runs the port's transfers; `stopRequested` may be asked from this thread at any time.
    void Run(const std::function<bool()>& stopRequested);
    // 0 when every transfer succeeded, else the status of the first that failed.
    int Status() const { return m_status; }

    void Started() override;
    void Waited(unsigned long long seconds) override { m_view.Waited(seconds); }
    void Progress(std::uint32_t done, std::uint32_t total) override;
    void EndProgress() override { m_view.EndProgress(); }
    void Info(const std::string& line) override { m_view.Info(line); }
    void Notice(const std::string& line) override;
    void Result(const std::string& words) override;
    void Ended(const TransferOutcome& outcome) override;

private:
    bool GoesOn(int status, unsigned boxes, const std::function<bool()>& stopRequested) const;
    bool Counts(const TransferOutcome& outcome) const;
    void ReleaseHeld();

    const XferOptions& m_options;
    XferPort m_port;
    CXferReporter& m_view;
    CReportWriter* m_report;
    int m_status = 0;
    bool m_retrying = false;     // the last try could not open the port
    bool m_opened = false;       // this try opened the port
    bool m_sawData = false;      // this try moved data
    std::vector<std::string> m_held;   // notices of a try not yet known to be worth telling
};
