// How one transfer on one port ended: what a report line and the summary say about it.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

struct TransferOutcome {
    int status = 0;                  // the exit status a single-port run gives this result
    std::string result;              // the window's words, or what ended the transfer instead
    std::optional<int> port;         // COM number when the port was chosen by number
    std::string device;              // the device path the port leads to
    std::string file;                // the file sent, or the file the upload was kept in
    std::uint64_t bytes = 0;         // delivered to or received from the box
    std::string sha256;              // of those bytes; empty when the transfer failed
    double seconds = 0;              // from opening the port to the result
    unsigned retries = 0;            // blocks sent or asked for again
    std::chrono::system_clock::time_point started;
};
