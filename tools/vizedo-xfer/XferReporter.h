// What one port's transfers tell the user. A single-port run writes it to the terminal as it
// always has; a bench gathers every port's into one view.
#pragma once

#include "tools/vizedo-xfer/TransferOutcome.h"

#include <cstdint>
#include <string>

class CXferReporter {
public:
    virtual ~CXferReporter() = default;

    // The port is open and its worker waits for the box.
    virtual void Started() = 0;
    // Whole seconds waited so far for the box to start.
    virtual void Waited(unsigned long long seconds) = 0;
    // `done` of `total` bytes have crossed the line; a total of 0 says nothing.
    virtual void Progress(std::uint32_t done, std::uint32_t total) = 0;
    // Ends a progress line drawn in place.
    virtual void EndProgress() = 0;
    // A line about the transfer's course: what it waits for, where a file goes.
    virtual void Info(const std::string& line) = 0;
    // A line about what went wrong and what to do; a bench repeats it with the failure.
    virtual void Notice(const std::string& line) = 0;
    // The result in the window's words.
    virtual void Result(const std::string& words) = 0;
    // The transfer is over; called once per transfer, after everything else.
    virtual void Ended(const TransferOutcome& outcome) = 0;
};
