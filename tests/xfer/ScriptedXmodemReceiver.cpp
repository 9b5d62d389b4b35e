/*
 * Runs a scripted X-Modem receiver on its own thread against a pty master. Once Begin is called it
 * writes one CRC_REQUEST byte, then reads blocks headed by SOH or STX and answers each with its
 * scripted reply, or ACK once the list is used up. It keeps the data of acknowledged blocks and
 * ends on CAN, a lost line or Stop. received() joins the thread before returning m_received, so
 * the vector is read only after writing to it has ended.
 */
#include "tests/xfer/ScriptedXmodemReceiver.h"

#include "protocol/Blocks.h"

#include <cerrno>
#include <chrono>
#include <poll.h>
#include <unistd.h>

ScriptedXmodemReceiver::ScriptedXmodemReceiver(int master, std::vector<std::uint8_t> replies,
                                               std::size_t capacity)
    : m_master(master), m_replies(std::move(replies))
{
    // With capacity at least the file size, this one reservation covers every later insert, so the
    // running thread never grows the vector.
    m_received.reserve(capacity + LONG_BLOCK);
    m_thread = std::thread([this] { Run(); });
}

ScriptedXmodemReceiver::~ScriptedXmodemReceiver()
{
    Stop();
}

void ScriptedXmodemReceiver::Stop()
{
    m_stop = true;
    if (m_thread.joinable())
        m_thread.join();
}

const std::vector<std::uint8_t>& ScriptedXmodemReceiver::received()
{
    Stop();
    return m_received;
}

bool ScriptedXmodemReceiver::ReadExactly(std::uint8_t* buffer, std::size_t length)
{
    std::size_t done = 0;
    while (done < length && !m_stop) {
        pollfd p{m_master, POLLIN, 0};
        // The 20 ms poll bounds how long a Stop waits for this loop to see m_stop.
        if (poll(&p, 1, 20) <= 0)
            continue;
        ssize_t n = read(m_master, buffer + done, length - done);
        if (n > 0)
            done += static_cast<std::size_t>(n);
        else if (n == 0 || (errno != EINTR && errno != EAGAIN))
            break;   // the line is gone: no more blocks can come
    }
    return done == length;
}

void ScriptedXmodemReceiver::Run()
{
    while (!m_begin && !m_stop)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    const std::uint8_t request = CRC_REQUEST;
    if (write(m_master, &request, 1) != 1)
        return;
    std::uint8_t block[3 + LONG_BLOCK + 2];
    while (ReadExactly(block, 1)) {
        // Bytes before a block header are skipped one by one, so the reader finds the next header.
        if (block[0] != SOH && block[0] != STX)
            continue;
        std::size_t length = block[0] == STX ? LONG_BLOCK : SHORT_BLOCK;
        // Reads the two block-number bytes, the data and the two CRC bytes after the header; the
        // data therefore start at block + 3.
        if (!ReadExactly(block + 1, 2 + length + 2))
            return;
        unsigned index = m_blocks++;
        std::uint8_t reply = index < m_replies.size() ? m_replies[index] : ACK;
        if (reply == ACK)
            m_received.insert(m_received.end(), block + 3, block + 3 + length);
        // A failed write or a CAN reply ends the session, so no block after a scripted CAN is
        // read.
        if (write(m_master, &reply, 1) != 1 || reply == CAN)
            return;
    }
}
