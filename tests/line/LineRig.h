// vizedo-line as a program, and the ports at its ends opened by path as the programs on a
// line open them. Every wait is bounded, so a test fails instead of hanging; the line is
// stopped when the rig goes.
#pragma once

#include "tests/xfer/ChildProcess.h"

#include <chrono>
#include <memory>
#include <string>
#include <vector>

class LineRig {
public:
    LineRig() = default;
    ~LineRig();
    LineRig(const LineRig&) = delete;
    LineRig& operator=(const LineRig&) = delete;

    // Starts vizedo-line with `args` (its ends among them); false when it did not say ready.
    bool Start(const std::vector<std::string>& args);
    ChildProcess& line() { return *m_line; }
    // Ends the line with SIGTERM; its exit status.
    int Stop();

private:
    std::unique_ptr<ChildProcess> m_line;
};

// A serial port opened by its path: raw, non-blocking, closed with the object.
class TerminalPeer {
public:
    explicit TerminalPeer(const std::string& path);
    ~TerminalPeer();
    TerminalPeer(const TerminalPeer&) = delete;
    TerminalPeer& operator=(const TerminalPeer&) = delete;

    bool opened() const { return m_fd >= 0; }
    void Send(const std::string& bytes);
    // Exactly `count` bytes, or fewer when `timeout` passes first.
    std::string Receive(std::size_t count, std::chrono::milliseconds timeout = std::chrono::seconds(20));
    std::string ReceiveUntilQuiet(std::chrono::milliseconds quiet);

private:
    int m_fd = -1;
};

// `size` bytes of repeatable noise, every byte value among them.
std::string NoiseBytes(std::size_t size, unsigned seed);
