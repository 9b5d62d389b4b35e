// The command-line stand-in for the main window on one port: it owns the comm session, starts
// one transfer, handles the worker's messages on its own thread while it waits, and finishes a
// Y-Modem upload by naming or deleting the received file. A bench runs one per port.
#pragma once

#include "platform/Messaging.h"
#include "serial/CommSession.h"
#include "tools/vizedo-xfer/TransferOutcome.h"
#include "tools/vizedo-xfer/StartWait.h"
#include "tools/vizedo-xfer/XferOptions.h"
#include "tools/vizedo-xfer/XferPort.h"
#include "tools/vizedo-xfer/XferReporter.h"

#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <string>

class CXferClient final : public platform::MessageTarget {
public:
    // The port of `options`. Results go to `out`, progress and problems to `err`;
    // `interactive` redraws progress in place.
    CXferClient(const XferOptions& options, std::FILE* out, std::FILE* err, bool interactive);
    // `port` of a run, telling `reporter` (which outlives the client) what happens.
    CXferClient(const XferOptions& options, const XferPort& port, CXferReporter& reporter);
    ~CXferClient() override;

    // Runs the transfer to its end and returns the exit status. `stopRequested` is looked at
    // between waits; once it is true the transfer is stopped like the Cancel button does.
    int Run(const std::function<bool()>& stopRequested);

    // How the transfer ended, once Run has returned (sha256 left empty).
    const TransferOutcome& Outcome() const { return m_outcome; }

    LRESULT HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam) override;

private:
    int Transfer(const std::function<bool()>& stopRequested);
    bool TargetIsUsable() const;
    void DiscardFailedXmodemUpload() const;
    bool OpenPort();
    bool StartTransfer();
    void WaitForWorker(const std::function<bool()>& stopRequested);
    void Stop(const char* notice);
    void AnnounceStartWait();
    void WatchStartWait();
    void GiveUpStartWait();
    int FinalStatus() const;
    void ReportPortFailure(const char* what) const;
    void RecordOutcome(int status);
    std::string PortName() const;

    void OnProgress(std::uint32_t done, std::uint32_t total);
    void OnTransferResult(std::uint16_t code);
    void OnUploadFileName();
    void OnUploadSaved(WPARAM result);
    void OnUploadShort(std::uint32_t received, std::uint32_t announced);
    bool IsYmodemUpload() const;

    XferOptions m_options;
    XferPort m_port;
    std::unique_ptr<CXferReporter> m_ownReporter;
    CXferReporter& m_reporter;
    TransferOutcome m_outcome;
    std::chrono::steady_clock::time_point m_openedAt;
    std::optional<std::chrono::steady_clock::time_point> m_resultAt;
    std::uint32_t m_bytesDone = 0;
    CStartWait m_startWait;
    std::string m_strFilePath;
    std::string m_strUploadFolder;
    std::string m_strUploadName;
    std::string m_strSavedPath;   // the file that holds a Y-Modem upload's data, once saved
    std::optional<std::uint16_t> m_result;
    int m_nPort = 0;
    bool m_bStopping = false;
    bool m_bPortLost = false;   // the device went away during the transfer
    bool m_bUploadNamed = false;   // a Y-Modem upload's data took the announced name
    bool m_bStartTimedOut = false;   // --start-timeout passed before the box started
    // Last member: destroyed first, while the handlers above are still usable.
    CCommSession m_session;
};
