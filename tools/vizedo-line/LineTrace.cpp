/*
 * Writes the line's events as text lines to a file that Open creates, truncating any file already
 * there. Every writer returns at once when no file is open, so a trace that was never asked for
 * costs one check per event. Each line starts with Stamp's time, in seconds since the start given
 * to the constructor. Output sits in the stdio buffer until Flush, or until the destructor closes
 * the file.
 */
#include "tools/vizedo-line/LineTrace.h"

#include <cerrno>
#include <cstring>

namespace line {

CLineTrace::~CLineTrace()
{
    if (m_file != nullptr)
        std::fclose(m_file);
}

bool CLineTrace::Open(const std::string& path, std::string* error)
{
    m_file = std::fopen(path.c_str(), "we");
    if (m_file == nullptr) {
        *error = "cannot create the trace " + path + ": " + std::strerror(errno);
        return false;
    }
    return true;
}

void CLineTrace::Stamp(Clock::time_point when)
{
    // Stamp never checks m_file itself, so every caller has checked for an open file first. Six
    // decimals give microseconds: 1.5 ms after the start prints "0.001500 ".
    const double seconds = std::chrono::duration<double>(when - m_start).count();
    std::fprintf(m_file, "%.6f ", seconds);
}

void CLineTrace::Delivered(const char* direction, Clock::time_point when,
                           const std::uint8_t* bytes, std::size_t count)
{
    if (m_file == nullptr)
        return;
    Stamp(when);
    std::fprintf(m_file, "%s out", direction);
    for (std::size_t i = 0; i < count; ++i)
        std::fprintf(m_file, " %02x", bytes[i]);
    std::fputc('\n', m_file);
}

void CLineTrace::Fault(const char* direction, Clock::time_point when, FaultKind fault,
                       std::uint64_t index, std::uint8_t original, const PassedByte& passed)
{
    // A None fault writes nothing, not even a stamp, so no line is left half written.
    if (m_file == nullptr || fault == FaultKind::None)
        return;
    Stamp(when);
    const unsigned long long n = index;
    switch (fault) {
    case FaultKind::Flip:
        // A flip prints the sender's byte and then the byte that actually passed.
        std::fprintf(m_file, "%s flip %llu %02x %02x\n", direction, n, original, passed.bytes[0]);
        break;
    case FaultKind::Drop:
        std::fprintf(m_file, "%s drop %llu %02x\n", direction, n, original);
        break;
    case FaultKind::Insert:
        // For an insert the printed byte is the inserted one; `original` is not used here.
        std::fprintf(m_file, "%s insert %llu %02x\n", direction, n, passed.bytes[0]);
        break;
    case FaultKind::None:
        break;
    }
}

void CLineTrace::Lost(const char* direction, Clock::time_point when, std::size_t count)
{
    if (m_file == nullptr)
        return;
    Stamp(when);
    std::fprintf(m_file, "%s lost %zu\n", direction, count);
}

void CLineTrace::EndEvent(const char* end, Clock::time_point when, const char* event)
{
    if (m_file == nullptr)
        return;
    Stamp(when);
    std::fprintf(m_file, "%s %s\n", end, event);
}

void CLineTrace::Flush()
{
    if (m_file != nullptr)
        std::fflush(m_file);
}

}  // namespace line
