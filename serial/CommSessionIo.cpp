// Reads, writes and the receive thread of the comm object.
#include "serial/CommSession.h"

#include "platform/Clock.h"
#include "protocol/Blocks.h"
#include "protocol/Messages.h"
#include "protocol/Status.h"

#include <algorithm>
#include <chrono>

namespace {

constexpr unsigned LOST_DEVICE_PAUSE_MS = 10;
// After the stop's CAN the box's last bytes (the rest of a block, a NAK, a repeated EOT) end
// within a fraction of a second at any line speed; a box that keeps offering C is left after
// the limit.
constexpr unsigned CANCEL_QUIET_MS = 500;
constexpr unsigned CANCEL_LIMIT_MS = 2000;

}  // namespace

unsigned CCommSession::ReadBlock(void* buffer, unsigned length, unsigned polls)
{
    if (length == 0)
        return 0;
    if (polls > 0 && !WaitForQueued(length, polls))
        return 0;
    DWORD count = 0;
    if (!m_pPort->Read(buffer, length, &count))
        return 0;
    return count;
}

// Waits until `length` bytes are queued, for `polls` milliseconds of the platform clock. The
// wait sleeps in the system until bytes arrive; a stop (which sets the port's event mask)
// wakes it, and it gives up at once when no transfer runs. On a lost device it gives up after
// a short pause: workers that retry until Cancel would otherwise spin on it.
bool CCommSession::WaitForQueued(unsigned length, unsigned polls)
{
    // A worker reading byte by byte mostly finds its byte here.
    if ((m_bDownloading || m_bUploading) && m_pPort->QueuedAhead() >= length)
        return true;
    const auto deadline = std::chrono::steady_clock::now() + platform::ScaledDuration(polls);
    for (;;) {
        if (!m_bDownloading && !m_bUploading)
            return false;
        switch (m_pPort->WaitInput(length, m_burstLeft, deadline)) {
        case platform::InputWait::Ready:
            return true;
        case platform::InputWait::TimedOut:
            return false;
        case platform::InputWait::Woken:
            continue;
        case platform::InputWait::Lost:
            platform::Sleep(LOST_DEVICE_PAUSE_MS);
            return false;
        }
    }
}

unsigned CCommSession::ReadTimed(void* buffer, unsigned length, unsigned polls)
{
    const unsigned count = ReadBlock(buffer, length, polls);
    // The first read (or write) that finds the transfer stopped tells the box at once, before
    // the worker reports anything: a result box would keep the box waiting, or let it take
    // the silence for the end of an image.
    if (!m_bDownloading && !m_bUploading)
        CancelBoxTransfer();
    m_burstLeft = count != 0 ? m_burstLeft - std::min(m_burstLeft, count) : 0;
    return count != 0 ? count : COMM_TIMEOUT;
}

void CCommSession::ExpectBurst(unsigned count)
{
    m_burstLeft = count;
}

// Nothing of a stopped transfer reaches the box but the stop's CAN: a NAK or C the worker
// still sends on its way out would start the box again.
unsigned CCommSession::WriteBlock(const void* buffer, unsigned length)
{
    if (!m_bDownloading && !m_bUploading) {
        CancelBoxTransfer();
        return 0;
    }
    DWORD written = 0;
    if (!m_pPort->Write(buffer, length, &written))
        return 0;
    return written;
}

// Whatever the worker was doing when it was stopped, the box is still in its transfer and
// would go on sending or asking until its own retries run out, into the next transfer. Two
// CAN end it, as X-Modem and Y-Modem peers expect. A port that has gone refuses the write
// and ends the drain at once.
void CCommSession::CancelBoxTransfer()
{
    if (m_bBoxCancelled)
        return;
    m_bBoxCancelled = true;
    const std::uint8_t cancel[2] = {CAN, CAN};
    DWORD written = 0;
    m_pPort->Write(cancel, sizeof cancel, &written);
    DrainInput(CANCEL_QUIET_MS, CANCEL_LIMIT_MS);
}

// Reads and drops what the line delivers until it has been quiet for `quietMs`, or `limitMs`
// have passed. The input wait is woken while a stopper waits for the worker; only the line's
// silence, the limit or a lost device ends the drain.
void CCommSession::DrainInput(unsigned quietMs, unsigned limitMs)
{
    const auto limit = std::chrono::steady_clock::now() + platform::ScaledDuration(limitMs);
    char buffer[RECEIVE_CHUNK];
    while (std::chrono::steady_clock::now() < limit) {
        const auto quiet = std::min(limit, std::chrono::steady_clock::now() +
                                               platform::ScaledDuration(quietMs));
        platform::InputWait wait = platform::InputWait::Woken;
        while (wait == platform::InputWait::Woken)
            wait = m_pPort->WaitInput(1, 0, quiet);
        DWORD count = 0;
        if (wait != platform::InputWait::Ready || !m_pPort->Read(buffer, sizeof buffer, &count))
            return;
    }
}

int CCommSession::PurgePort()
{
    m_burstLeft = 0;
    return m_pPort->Purge();
}

int CCommSession::StartReceiver()
{
    platform::HTHREAD thread = platform::CreateThreadSuspended(&ReceiveThreadProc, this);
    if (thread == nullptr)
        return 0;
    m_hRecvThread = thread;
    m_bReceiving = 1;
    m_pPort->SetMask(EV_RXCHAR);
    if (!platform::ResumeThread(thread)) {
        m_bReceiving = 0;
        m_hRecvThread = nullptr;
        platform::CloseThreadHandle(thread);
        return 0;
    }
    return 1;
}

int CCommSession::StopReceiver()
{
    platform::HTHREAD thread = m_hRecvThread.load();
    if (thread == nullptr)
        return 1;
    m_bReceiving = 0;
    m_pPort->SetMask(0);
    WaitThread(thread);
    platform::CloseThreadHandle(thread);
    m_hRecvThread = nullptr;
    return 1;
}

unsigned CCommSession::ReceiveThreadProc(void* comm)
{
    auto* self = static_cast<CCommSession*>(comm);
    while (self->m_bReceiving) {
        // A failed wait leaves no event. On a device found gone there is nothing more to
        // receive: the port reads as closed until the window disconnects and connects again.
        DWORD events = 0;
        if (!self->m_pPort->WaitEvent(&events) && !self->m_pPort->m_bOpen)
            break;
        if (events & EV_RXCHAR)
            self->ReceiveQueued();
    }
    return 0;
}

// Hands everything queued now to the notify target, at most one chunk per message.
void CCommSession::ReceiveQueued()
{
    char buffer[RECEIVE_CHUNK + 1];
    do {
        const unsigned count = ReadBlock(buffer, RECEIVE_CHUNK, 0);
        if (count == 0)
            return;
        buffer[count] = 0;
        platform::SendMessage(m_hNotifyWnd, UM_COMM_RECEIVED, count,
                              reinterpret_cast<LPARAM>(buffer));
    } while (m_bReceiving);
}
