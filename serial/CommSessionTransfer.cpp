// Starting, stopping and waiting for the transfer workers.
#include "serial/CommSession.h"

#include "protocol/Messages.h"
#include "protocol/Workers.h"

#include <cstdio>
#include <cstring>
#include <mutex>

namespace {

platform::ThreadProc DownloadWorker(int protocol)
{
    switch (protocol) {
    case PROTOCOL_XMODEM:
        return &XmodemDownloadWorker;
    case PROTOCOL_YMODEM:
        return &YmodemDownloadWorker;
    default:
        return nullptr;
    }
}

platform::ThreadProc UploadWorker(int protocol)
{
    switch (protocol) {
    case PROTOCOL_XMODEM:
        return &XmodemUploadWorker;
    case PROTOCOL_YMODEM:
        return &YmodemUploadWorker;
    default:
        return nullptr;
    }
}

}  // namespace

int CCommSession::StartDownload(const char* path, int protocol)
{
    if (platform::IsHandlingSentMessage())
        return 0;
    // The Y-Modem worker takes the path from a field as long as the system's own limit.
    if (std::strlen(path) >= sizeof m_szSendPath || !ReadyForTransfer())
        return 0;
    platform::HFILE file = platform::OpenFileForRead(path);
    if (file == nullptr)
        return 0;
    if (protocol == PROTOCOL_YMODEM)
        std::snprintf(m_szSendPath, sizeof m_szSendPath, "%s", path);
    return StartTransfer(file, m_hDownloadThread, m_bDownloading, DownloadWorker(protocol));
}

int CCommSession::StartUpload(const char* path, int protocol)
{
    if (platform::IsHandlingSentMessage())
        return 0;
    if (!ReadyForTransfer())
        return 0;
    platform::HFILE file = platform::CreateFileForWrite(path);
    if (file == nullptr)
        return 0;
    return StartTransfer(file, m_hUploadThread, m_bUploading, UploadWorker(protocol));
}

int CCommSession::StopDownload()
{
    return StopWorker(m_hDownloadThread, m_bDownloading);
}

int CCommSession::StopUpload()
{
    return StopWorker(m_hUploadThread, m_bUploading);
}

void CCommSession::WaitThread(platform::HTHREAD thread)
{
    const platform::ThreadWaitScope waiting;
    while (!platform::WaitThreadStep(thread, 10)) {
        m_pPort->SetMask(0);
        platform::PumpMessages();
    }
    // A last step may have cleared the mask just after an ending worker set it for the
    // receive thread it restarted; that thread would then wait for nothing.
    if (m_bReceiving)
        m_pPort->SetMask(EV_RXCHAR);
}

// True when the port is open and no worker holds a handle. A worker that ended by itself may
// still be restarting the receive thread: it is waited for, so a start never races it.
bool CCommSession::ReadyForTransfer()
{
    if (!m_pPort->m_bOpen || m_hDownloadThread.load() != nullptr ||
        m_hUploadThread.load() != nullptr)
        return false;
    WaitForEndingWorker();
    return true;
}

// Owns `file` from here on: without a worker it is closed and the receive thread restarted.
int CCommSession::StartTransfer(platform::HFILE file, std::atomic<platform::HTHREAD>& handle,
                                std::atomic<int>& flag, platform::ThreadProc worker)
{
    m_hFile = file;
    m_nRetries = 0;
    StopReceiver();
    if (worker != nullptr && StartWorker(handle, flag, worker))
        return 1;
    platform::CloseFile(m_hFile);
    m_hFile = nullptr;
    StartReceiver();
    return 0;
}

int CCommSession::StartWorker(std::atomic<platform::HTHREAD>& handle, std::atomic<int>& flag,
                              platform::ThreadProc worker)
{
    platform::HTHREAD thread =
        platform::CreateThreadSuspended(worker, static_cast<CTransferContext*>(this));
    if (thread == nullptr)
        return 0;
    platform::HTHREAD second = platform::DuplicateThreadHandle(thread);
    // An upload clears the last announced name only once its worker exists; a refused start
    // keeps it.
    if (second != nullptr && &flag == &m_bUploading)
        std::memset(m_szRecvName, 0, sizeof m_szRecvName);
    handle = thread;
    flag = 1;
    m_burstLeft = 0;
    m_bBoxCancelled = false;
    m_pPort->SetMask(0);
    if (second == nullptr || !platform::ResumeThread(thread)) {
        flag = 0;
        handle = nullptr;
        platform::CloseThreadHandle(thread);
        if (second != nullptr)
            platform::CloseThreadHandle(second);
        return 0;
    }
    m_hLastWorker = second;
    return 1;
}

// Whoever clears the run flag first closes the handle: this stopper after waiting, or the
// worker itself when it got there first.
int CCommSession::StopWorker(std::atomic<platform::HTHREAD>& handle, std::atomic<int>& flag)
{
    if (platform::IsHandlingSentMessage())
        return 0;
    if (handle.load() == nullptr)
        return 1;
    int wasRunning = 0;
    {
        std::lock_guard<std::mutex> lock(m_csLock);
        wasRunning = flag.exchange(0);
    }
    if (!wasRunning)
        return 1;
    platform::HTHREAD thread = handle.load();
    WaitThread(thread);
    platform::CloseThreadHandle(thread);
    handle = nullptr;
    return 1;
}

void CCommSession::WaitForEndingWorker()
{
    if (m_hLastWorker == nullptr)
        return;
    WaitThread(m_hLastWorker);
    platform::CloseThreadHandle(m_hLastWorker);
    m_hLastWorker = nullptr;
}
