// What a transfer worker sees of the session that started it: the port operations, the
// open file, the notify target, the run flags with their lock, and its own thread handle.
#pragma once

#include "platform/File.h"
#include "platform/Messaging.h"
#include "platform/Thread.h"

#include <atomic>
#include <mutex>

// The box's announced name (at most a header block long) and the names built from it.
constexpr unsigned PATH_FIELD = 260;

class CTransferContext {
public:
    CTransferContext() = default;
    CTransferContext(const CTransferContext&) = delete;
    CTransferContext& operator=(const CTransferContext&) = delete;

    // `length` bytes within `polls` looks at the input queue 1 ms apart, else COMM_TIMEOUT
    // (at once when neither run flag is set).
    virtual unsigned ReadTimed(void* buffer, unsigned length, unsigned polls) = 0;
    // Bytes written; 0 on failure, and once neither run flag is set.
    virtual unsigned WriteBlock(const void* buffer, unsigned length) = 0;
    // Discards both directions' queued bytes.
    virtual int PurgePort() = 0;
    // The next `count` bytes come from the box as one burst (the rest of a block). Reads of
    // them may then sleep until more of the burst has crossed the line instead of waking for
    // each byte; no time-out changes. A purge or a read that times out ends the burst.
    virtual void ExpectBurst(unsigned count) = 0;
    // Ends the box's side of a stopped transfer: two CAN, then what the line still delivers
    // for a moment is dropped. Once per transfer: the worker's first read or write after the
    // stop does it (the write itself does not go out), so that the box hears of the stop
    // before any result is shown; else the worker's end.
    virtual void CancelBoxTransfer() = 0;
    // Restarts the receive thread; a worker calls it as its last act.
    virtual int StartReceiver() = 0;

    platform::HWND m_hNotifyWnd = nullptr;
    char m_szSendPath[platform::PATH_LIMIT] = {};   // any path the system can open
    platform::HFILE m_hFile = nullptr;
    char m_szRecvName[PATH_FIELD] = {};
    std::atomic<platform::HTHREAD> m_hDownloadThread{nullptr};
    std::atomic<platform::HTHREAD> m_hUploadThread{nullptr};
    std::atomic<int> m_bDownloading{0};
    std::atomic<int> m_bUploading{0};
    // Blocks sent again, or asked for again, in the transfer running now (for reports).
    std::atomic<unsigned> m_nRetries{0};
    std::mutex m_csLock;

protected:
    ~CTransferContext() = default;
};
