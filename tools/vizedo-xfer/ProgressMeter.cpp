/*
 * Draws a transfer's progress line. Update records the first update's bytes and time for the rate.
 * It redraws only when the shown value changes: the percent on a terminal, tenths elsewhere. The
 * wait line and Finish share m_lineOpen, so that later text starts on a fresh line.
 */
#include "tools/vizedo-xfer/ProgressMeter.h"

#include <algorithm>

namespace {

long long Percent(std::uint32_t done, std::uint32_t total)
{
    // Widened: done * 100 would overflow 32 bits above about 21 MB.
    return static_cast<long long>(done) * 100 / total;
}

}  // namespace

CProgressMeter::CProgressMeter(std::FILE* out, bool interactive)
    : m_out(out), m_interactive(interactive)
{
}

void CProgressMeter::Track(std::uint32_t done, Clock::time_point now)
{
    if (m_started)
        return;
    m_started = true;
    m_firstDone = done;
    m_firstTime = now;
}

void CProgressMeter::Update(std::uint32_t done, std::uint32_t total, Clock::time_point now)
{
    if (total == 0)
        return;
    Track(done, now);
    long long percent = Percent(done, total);
    // At 57% a terminal shows 57; elsewhere the tenth is 5, so a new line is written only once 60%
    // is reached.
    long long shown = m_interactive ? percent : std::min(percent, 100LL) / 10;
    if (shown == m_lastShown)
        return;
    m_lastShown = shown;
    char line[128];
    Format(line, sizeof line, done, total, now);
    if (m_interactive)
        std::fprintf(m_out, "\r%s\033[K", line);
    else
        std::fprintf(m_out, "%s\n", line);
    std::fflush(m_out);
    m_lineOpen = m_interactive;
}

void CProgressMeter::ShowWaited(unsigned long long seconds)
{
    if (!m_interactive || seconds == m_waitShown)
        return;
    m_waitShown = seconds;
    std::fprintf(m_out, "\rwaiting for the box: %llu:%02llu\033[K", seconds / 60, seconds % 60);
    std::fflush(m_out);
    m_lineOpen = true;
}

void CProgressMeter::Finish()
{
    if (m_lineOpen)
        std::fputc('\n', m_out);
    m_lineOpen = false;
}

void CProgressMeter::Format(char* buffer, std::size_t size, std::uint32_t done,
                            std::uint32_t total, Clock::time_point now) const
{
    double seconds = std::chrono::duration<double>(now - m_firstTime).count();
    // Bytes done before the first update are left out of the rate; no elapsed time or no new bytes
    // gives a rate of 0, and the time left is then omitted.
    double rate = seconds > 0 && done > m_firstDone ? (done - m_firstDone) / seconds : 0;
    int written = std::snprintf(buffer, size, "%u / %u bytes %3lld%%", done, total,
                                Percent(done, total));
    if (written < 0 || static_cast<std::size_t>(written) >= size || rate <= 0)
        return;
    // Rounded to the nearest second: 1000 bytes left at 300 B/s is 3.83 s, shown as 0:04.
    long long left = done < total ? static_cast<long long>((total - done) / rate + 0.5) : 0;
    std::snprintf(buffer + written, size - written, "  %.0f B/s  %lld:%02lld left", rate,
                  left / 60, left % 60);
}
