// What the line is asked to be, and the parser of its command line.
#pragma once

#include "tools/vizedo-line/LineDirection.h"
#include "tools/vizedo-line/LineEnd.h"

#include <string>

namespace line {

enum class FaultSides { Both, AToB, BToA };

struct EndSpec {
    EndKind kind = EndKind::OwnPty;
    std::string path;
};

struct LineOptions {
    EndSpec a;
    EndSpec b;
    unsigned baud = 0;                 // 0: no pacing
    unsigned latencyMs = 0;
    unsigned tickUs = 1000;
    std::uint64_t seed = 1;
    FaultRates faults;
    FaultSides faultSides = FaultSides::Both;
    std::string trace;

    // The settings of the direction from a to b (`fromA`) or back.
    DirectionSettings Direction(bool fromA) const;
};

enum class LineParse { Run, Help, Error };

// Reads argv[1..argc). On Error, `error` says what is wrong in one line.
LineParse ParseLineArguments(int argc, const char* const* argv, LineOptions* options,
                             std::string* error);

}  // namespace line
