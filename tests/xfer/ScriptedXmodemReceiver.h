// Plays the box as an X-Modem receiver on a pty master: asks with 'C' once Begin() is called
// (when the tool's port is open, so its opening purge cannot eat the request) and answers
// block i with replies[i-1] (ACK once the list is used up). Runs on its own thread and allocates
// nothing while it runs, so allocation counts of the code under test stay clean.
#pragma once

#include <atomic>
#include <cstdint>
#include <thread>
#include <vector>

class ScriptedXmodemReceiver {
public:
    ScriptedXmodemReceiver(int master, std::vector<std::uint8_t> replies, std::size_t capacity);
    ~ScriptedXmodemReceiver();
    ScriptedXmodemReceiver(const ScriptedXmodemReceiver&) = delete;
    ScriptedXmodemReceiver& operator=(const ScriptedXmodemReceiver&) = delete;

    void Begin() { m_begin = true; }

    // Data bytes of every block answered with ACK. Call after the transfer ended: it stops the
    // receiver's thread first, so the bytes are read only once it is done writing them.
    const std::vector<std::uint8_t>& received();
    unsigned blocks() const { return m_blocks; }

private:
    void Stop();
    void Run();
    bool ReadExactly(std::uint8_t* buffer, std::size_t length);

    int m_master;
    std::vector<std::uint8_t> m_replies;
    std::vector<std::uint8_t> m_received;
    std::atomic<bool> m_begin{false};
    std::atomic<bool> m_stop{false};
    std::atomic<unsigned> m_blocks{0};
    std::thread m_thread;
};
