/*
 * Records what a session sends to its message target and gives the tests waits and probes that
 * keep the test thread handling sent messages. RecordingTarget keeps messages in arrival order and
 * copies out the received bytes, so checks can concatenate or filter them later; PumpUntil handles
 * sent messages between its checks, so a session thread blocked in a send can go on.
 */
#include "tests/serial/SerialFixture.h"

#include "protocol/Messages.h"

#include <chrono>
#include <fcntl.h>
#include <unistd.h>
#include <filesystem>
#include <thread>

LRESULT RecordingTarget::HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam)
{
    RecordedMessage record{msg, wParam, lParam, {}, false};
    if (msg == UM_COMM_RECEIVED) {
        const auto* bytes = reinterpret_cast<const unsigned char*>(lParam);
        record.bytes.assign(bytes, bytes + wParam);
        // Reads the byte just past the chunk, so a UM_COMM_RECEIVED sender must hand over wParam +
        // 1 bytes.
        record.zeroAfter = bytes[wParam] == 0;
    }
    messages.push_back(std::move(record));
    return 0;
}

std::vector<unsigned char> RecordingTarget::ReceivedBytes() const
{
    std::vector<unsigned char> all;
    // Only UM_COMM_RECEIVED records carry bytes, so the other messages add nothing here.
    for (const auto& m : messages)
        all.insert(all.end(), m.bytes.begin(), m.bytes.end());
    return all;
}

std::vector<std::pair<WPARAM, LPARAM>> RecordingTarget::Of(UINT msg) const
{
    std::vector<std::pair<WPARAM, LPARAM>> found;
    for (const auto& m : messages) {
        if (m.msg == msg)
            found.emplace_back(m.wParam, m.lParam);
    }
    return found;
}

bool PumpUntil(const std::function<bool()>& done, const char* what)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    for (;;) {
        // Handling comes before the check, so a thread waiting in a send can finish and make
        // done() true.
        platform::HandleSentMessages();
        if (done())
            return true;
        if (std::chrono::steady_clock::now() > deadline) {
            ADD_FAILURE() << "gave up waiting for " << what;
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

unsigned QueuedBytes(const CCommPort& port)
{
    DWORD count = 0;
    EXPECT_TRUE(platform::InputQueueLength(port.m_hPort, &count));
    return count;
}

bool ProcessHasOpen(const std::string& path)
{
    std::error_code ec;
    const auto wanted = std::filesystem::canonical(path, ec);
    // Errors go to error_code objects, so none of these calls throws on a filesystem error.
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd", ec)) {
        std::error_code linkError;
        if (std::filesystem::read_symlink(entry.path(), linkError) == wanted)
            return true;
    }
    return false;
}

