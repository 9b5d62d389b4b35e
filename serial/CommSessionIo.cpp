// Reads, writes and the receive thread of the comm object.
#include "serial/CommSession.h"

#include "platform/Clock.h"
#include "protocol/Messages.h"
#include "protocol/Status.h"

namespace {

constexpr unsigned LOST_DEVICE_PAUSE_MS = 10;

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

// Looks at the input queue up to `polls` times, 1 ms apart, until `length` bytes wait there.
// Gives up at once when no transfer runs, and after a short pause when the device is lost: no
// wait can help then.
bool CCommSession::WaitForQueued(unsigned length, unsigned polls)
{
    for (unsigned i = 0; i < polls; ++i) {
        if (!m_bDownloading && !m_bUploading)
            return false;
        DWORD errors = 0;
        COMSTAT status{};
        if (!m_pPort->ClearError(&errors, &status)) {
            // Workers that retry until Cancel would otherwise spin on the lost device.
            platform::Sleep(LOST_DEVICE_PAUSE_MS);
            return false;
        }
        if (status.cbInQue >= length)
            return true;
        platform::Sleep(1);
    }
    return false;
}

unsigned CCommSession::ReadTimed(void* buffer, unsigned length, unsigned polls)
{
    const unsigned count = ReadBlock(buffer, length, polls);
    return count != 0 ? count : COMM_TIMEOUT;
}

unsigned CCommSession::WriteBlock(const void* buffer, unsigned length)
{
    DWORD written = 0;
    if (!m_pPort->Write(buffer, length, &written))
        return 0;
    return written;
}

int CCommSession::PurgePort()
{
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
