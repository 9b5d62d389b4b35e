/*
 * Sends a single-port run's events to two streams: progress goes through the meter on the error
 * stream, and each notice or result first closes any in-place progress line and is then flushed at
 * once.
 */
#include "tools/vizedo-xfer/ConsoleReporter.h"

CConsoleReporter::CConsoleReporter(std::FILE* out, std::FILE* err, bool interactive)
    : m_out(out), m_err(err), m_progress(err, interactive)
{
}

void CConsoleReporter::Progress(std::uint32_t done, std::uint32_t total)
{
    m_progress.Update(done, total, CProgressMeter::Clock::now());
}

void CConsoleReporter::EndProgress()
{
    m_progress.Finish();
}

void CConsoleReporter::Notice(const std::string& line)
{
    m_progress.Finish();
    std::fprintf(m_err, "%s\n", line.c_str());
    std::fflush(m_err);
}

void CConsoleReporter::Result(const std::string& words)
{
    // Finishing first keeps the result from continuing a half-drawn progress line when both
    // streams reach the same terminal.
    m_progress.Finish();
    std::fprintf(m_out, "%s\n", words.c_str());
    std::fflush(m_out);
}
