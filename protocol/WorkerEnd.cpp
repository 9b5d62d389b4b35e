#include "protocol/WorkerEnd.h"

#include "protocol/Messages.h"
#include "protocol/WorkerIo.h"

void EndWorker(CTransferContext& session, TransferDirection direction)
{
    const bool download = direction == TransferDirection::Download;
    std::atomic<int>& runFlag = download ? session.m_bDownloading : session.m_bUploading;
    std::atomic<platform::HTHREAD>& ownHandle =
        download ? session.m_hDownloadThread : session.m_hUploadThread;

    // Only a stopper clears the flag before this point, and nobody sets it again while the
    // worker lives. A stop found by no read (one that landed while a message was handled)
    // is told to the box here.
    if (runFlag == 0)
        session.CancelBoxTransfer();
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
