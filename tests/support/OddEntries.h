// Entries that stand where a file is expected but are none: folders, FIFOs, sockets, links to
// devices. And a guard for calls that must not wait on them.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <fcntl.h>
#include <future>
#include <string>
#include <unistd.h>

enum class OddEntry { Folder, Fifo, LinkToZero, LinkToFifo, Socket, Oversized };

// Creates `kind` at `path`. A link to a FIFO puts the FIFO at path + ".fifo"; an oversized
// file is one byte over the limit of the tool's stored files.
void MakeOddEntry(const std::string& path, OddEntry kind);

// The FIFO behind an entry of `kind` made at `path`, or "" when it has none.
std::string FifoOf(const std::string& path, OddEntry kind);

// Runs `call` on a thread of its own and fails the test when it has not returned within 5 s.
// A FIFO opened by mistake waits for a writer, so `fifo` (when given) then gets one and the
// test ends.
template <typename Call>
auto Promptly(Call call, const std::string& fifo)
{
    auto result = std::async(std::launch::async, call);
    if (result.wait_for(std::chrono::seconds(5)) != std::future_status::ready) {
        ADD_FAILURE() << "still waiting after 5 s";
        const int unblock = fifo.empty() ? -1 : open(fifo.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
        result.wait();
        if (unblock >= 0)
            close(unblock);
    }
    return result.get();
}
