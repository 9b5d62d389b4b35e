#include "protocol/WorkerEnd.h"

#include "protocol/Messages.h"
#include "protocol/WorkerIo.h"

namespace {

// The box's retries after the cancel (the rest of a block, a NAK, a repeated EOT) end within
// a fraction of a second on any line speed; a box that keeps offering C is left after the limit.
constexpr unsigned CANCEL_QUIET_MS = 500;
constexpr unsigned CANCEL_LIMIT_MS = 2000;

// Whatever the worker was doing when it was stopped, the box is still in its transfer and
// would go on sending or asking until its own retries run out, into the next transfer. Two
// CAN end it, as X-Modem and Y-Modem peers expect; its last bytes are dropped here. A port
// that has gone refuses the write and ends the drain at once.
void CancelBoxTransfer(CTransferContext& session)
{
    WriteDoubleCancel(session);
    session.DrainInput(CANCEL_QUIET_MS, CANCEL_LIMIT_MS);
}

}  // namespace

void EndWorker(CTransferContext& session, TransferDirection direction)
{
    const bool download = direction == TransferDirection::Download;
    std::atomic<int>& runFlag = download ? session.m_bDownloading : session.m_bUploading;
    std::atomic<platform::HTHREAD>& ownHandle =
        download ? session.m_hDownloadThread : session.m_hUploadThread;

    // Only a stopper clears the flag before this point, and nobody sets it again while the
    // worker lives.
    if (runFlag == 0)
        CancelBoxTransfer(session);
    if (session.m_hFile != nullptr)
        platform::CloseFile(session.m_hFile);
    session.m_hFile = nullptr;
    Notify(session, download ? UM_SEND_PROGRESS : UM_RECEIVE_PROGRESS, 0, 0);

    int wasRunning = 0;
    {
        std::lock_guard<std::mutex> lock(session.m_csLock);
        wasRunning = runFlag.exchange(0);
    }
    // Still set: nobody stopped us, so nobody else will close our handle.
    if (wasRunning != 0) {
        platform::HTHREAD handle = ownHandle.exchange(nullptr);
        if (handle != nullptr)
            platform::CloseThreadHandle(handle);
    }
    session.StartReceiver();
}
