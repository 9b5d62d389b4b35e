// A single-port run's output: progress and notices on one stream (redrawn in place on a
// terminal), the result on the other.
#pragma once

#include "tools/vizedo-xfer/ProgressMeter.h"
#include "tools/vizedo-xfer/XferReporter.h"

#include <cstdio>

class CConsoleReporter final : public CXferReporter {
public:
    CConsoleReporter(std::FILE* out, std::FILE* err, bool interactive);

    void Started() override {}
    void Waited(unsigned long long seconds) override { m_progress.ShowWaited(seconds); }
    void Progress(std::uint32_t done, std::uint32_t total) override;
    void EndProgress() override;
    void Info(const std::string& line) override { Notice(line); }
    void Notice(const std::string& line) override;
    void Result(const std::string& words) override;
    void Ended(const TransferOutcome&) override {}

private:
    std::FILE* m_out;
    std::FILE* m_err;
    CProgressMeter m_progress;
};
