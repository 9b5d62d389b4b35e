/*
 * Moves bytes through a terminal descriptor in poll-driven loops. SendAll retries after EAGAIN or
 * EINTR, waiting up to 100 ms for room each time. ReceiveFrom stops at a deadline, and
 * ReceiveUntilQuietFrom stops once nothing arrives for the quiet period.
 */
#include "tests/support/FdIo.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <poll.h>
#include <unistd.h>

void SendAll(int fd, const std::vector<unsigned char>& bytes)
{
    std::size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
        if (n > 0) {
            done += static_cast<std::size_t>(n);
            continue;
        }
        // EAGAIN from a non-blocking descriptor and EINTR are not failures, and a zero-byte write
        // also falls through to the wait.
        if (n < 0 && errno != EAGAIN && errno != EINTR) {
            ADD_FAILURE() << "write to a terminal failed: " << errno;
            return;
        }
        pollfd p{fd, POLLOUT, 0};
        // The poll result is ignored: the loop tries write again, whether room appeared or 100 ms
        // passed.
        poll(&p, 1, 100);
    }
}

std::vector<unsigned char> ReceiveFrom(int fd, std::size_t count, std::chrono::milliseconds timeout)
{
    std::vector<unsigned char> out;
    auto deadline = std::chrono::steady_clock::now() + timeout;
    while (out.size() < count) {
        // The time left is recomputed on every pass, so the waits together never exceed `timeout`.
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            break;
        pollfd p{fd, POLLIN, 0};
        // A timeout or a failed poll goes back to the deadline check, which ends the loop once
        // time is up.
        if (poll(&p, 1, static_cast<int>(left.count())) <= 0)
            continue;
        unsigned char buf[4096];
        // Never reads past `count`, so further bytes stay in the descriptor for the next call.
        std::size_t want = std::min(sizeof buf, count - out.size());
        ssize_t n = read(fd, buf, want);
        if (n > 0)
            out.insert(out.end(), buf, buf + n);
    }
    return out;
}

std::vector<unsigned char> ReceiveUntilQuietFrom(int fd, std::chrono::milliseconds quiet)
{
    std::vector<unsigned char> out;
    for (;;) {
        pollfd p{fd, POLLIN, 0};
        // Each wait starts afresh, so bytes arriving more often than `quiet` keep it reading.
        if (poll(&p, 1, static_cast<int>(quiet.count())) <= 0)
            return out;
        unsigned char buf[4096];
        ssize_t n = read(fd, buf, sizeof buf);
        if (n > 0)
            out.insert(out.end(), buf, buf + n);
    }
}
