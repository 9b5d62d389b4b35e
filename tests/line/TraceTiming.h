// The data phase of an X-Modem or Y-Modem transfer, read from a vizedo-line trace: from the
// arrival of the first byte of data block 1 to the arrival of the ACK of the last data block.
// Both ends are timed where the line delivers, so that the sender and receiver under test
// are timed alike.
#pragma once

#include <optional>
#include <string>

struct DataPhase {
    double seconds = 0;
    unsigned blocks = 0;   // data blocks seen (repeats included)
};

// `sender` is the trace's name of the direction that carries the blocks ("a>b" or "b>a"), the
// other direction carries the answers. Nothing when the trace shows no complete data phase.
std::optional<DataPhase> MeasureDataPhase(const std::string& tracePath, const std::string& sender);
