// The one comm object: port settings, connection, I/O, the receive thread and the control of
// one transfer at a time on a worker thread.
#pragma once

#include "platform/File.h"
#include "platform/Messaging.h"
#include "platform/Thread.h"
#include "protocol/TransferContext.h"
#include "serial/CommPort.h"

#include <atomic>

constexpr unsigned RECEIVE_CHUNK = 4096;

class CCommSession final : public CTransferContext {
public:
    explicit CCommSession(platform::HWND hNotifyWnd);
    ~CCommSession();

    int LoadSettings(const char* fileName);
    int SaveSettings(const char* fileName);

    // Connecting, disconnecting, starting and stopping return 0 and change nothing when called
    // from the handler of a message that a worker or the receive thread sent: that thread
    // waits for the handler, so waiting for it here would never end.
    int Connect();
    int Disconnect();

    unsigned ReadBlock(void* buffer, unsigned length, unsigned polls);
    unsigned ReadTimed(void* buffer, unsigned length, unsigned polls) override;
    unsigned WriteBlock(const void* buffer, unsigned length) override;
    int PurgePort() override;
    void ExpectBurst(unsigned count) override;
    void CancelBoxTransfer() override;
    int StartReceiver() override;
    int StopReceiver();

    int StartDownload(const char* path, int protocol);
    int StartUpload(const char* path, int protocol);
    int StopDownload();
    int StopUpload();
    void WaitThread(platform::HTHREAD thread);

    CCommPort* m_pPort;   // owned
    std::atomic<platform::HTHREAD> m_hRecvThread{nullptr};
    std::atomic<int> m_bReceiving{0};

private:
    static unsigned ReceiveThreadProc(void* comm);
    void ReceiveQueued();
    bool WaitForQueued(unsigned length, unsigned polls);
    void DrainInput(unsigned quietMs, unsigned limitMs);

    bool ReadyForTransfer();
    int StartTransfer(platform::HFILE file, std::atomic<platform::HTHREAD>& handle,
                      std::atomic<int>& flag, platform::ThreadProc worker);
    int StartWorker(std::atomic<platform::HTHREAD>& handle, std::atomic<int>& flag,
                    platform::ThreadProc worker);
    int StopWorker(std::atomic<platform::HTHREAD>& handle, std::atomic<int>& flag);
    void WaitForEndingWorker();

    // Bytes of the burst the worker said is on its way and has not read yet.
    unsigned m_burstLeft = 0;
    // The running worker's box has been told of the stop; only that worker touches it.
    bool m_bBoxCancelled = false;
    // A second handle to the last worker started, so that a disconnect or the next start can
    // wait for a worker that already closed its own handle but is still restarting the
    // receive thread.
    platform::HTHREAD m_hLastWorker = nullptr;
};
