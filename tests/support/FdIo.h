// Sending to and receiving from a descriptor of a terminal (a pty master, or a port opened by
// its path), with every wait bounded so that a test fails instead of hanging.
#pragma once

#include <chrono>
#include <cstddef>
#include <vector>

// Writes all bytes, waiting for room as long as it takes; a failed write fails the test.
void SendAll(int fd, const std::vector<unsigned char>& bytes);
// Exactly `count` bytes, or fewer when `timeout` passes first.
std::vector<unsigned char> ReceiveFrom(int fd, std::size_t count, std::chrono::milliseconds timeout);
// Whatever arrives until the descriptor has been quiet for `quiet`.
std::vector<unsigned char> ReceiveUntilQuietFrom(int fd, std::chrono::milliseconds quiet);
