// The byte trace: one line per event, oldest first, times in seconds since the line started.
//   0.012345 a>b out 43 15          bytes delivered to the far end, in hex
//   0.012345 a>b flip 1234 41 43    the sender's byte 1234 (from 0) had a bit flipped
//   0.012345 a>b drop 1234 41       ... was lost
//   0.012345 a>b insert 1234 7f     ... had the random byte 7f inserted before it
//   0.012345 a>b lost 3             bytes due at an end that was away
//   0.012345 b away | b back        an attached device went away or opened again
#pragma once

#include "tools/vizedo-line/FaultInjector.h"
#include "tools/vizedo-line/LinePacing.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

namespace line {

class CLineTrace {
public:
    explicit CLineTrace(Clock::time_point start) : m_start(start) {}
    ~CLineTrace();
    CLineTrace(const CLineTrace&) = delete;
    CLineTrace& operator=(const CLineTrace&) = delete;

    // Writes to `path` from now on; false with `error` when it cannot be created.
    bool Open(const std::string& path, std::string* error);
    bool Enabled() const { return m_file != nullptr; }

    void Delivered(const char* direction, Clock::time_point when, const std::uint8_t* bytes,
                   std::size_t count);
    void Fault(const char* direction, Clock::time_point when, FaultKind fault,
               std::uint64_t index, std::uint8_t original, const PassedByte& passed);
    void Lost(const char* direction, Clock::time_point when, std::size_t count);
    void EndEvent(const char* end, Clock::time_point when, const char* event);
    void Flush();

private:
    void Stamp(Clock::time_point when);

    Clock::time_point m_start;
    std::FILE* m_file = nullptr;
};

}  // namespace line
