// The command-line stand-in for the main window: it owns the comm session, starts one
// transfer, handles the worker's messages on the main thread while it waits, and finishes a
// Y-Modem upload by naming or deleting the received file.
#pragma once

#include "platform/Messaging.h"
#include "serial/CommSession.h"
#include "tools/vizedo-xfer/ProgressMeter.h"
#include "tools/vizedo-xfer/StartWait.h"
#include "tools/vizedo-xfer/XferOptions.h"

#include <cstdint>
#include <cstdio>
#include <functional>
#include <optional>
#include <string>

class CXferClient final : public platform::MessageTarget {
public:
    // Results go to `out`, progress and problems to `err`; `interactive` redraws progress in place.
    CXferClient(const XferOptions& options, std::FILE* out, std::FILE* err, bool interactive);
    ~CXferClient() override;

    // Runs the transfer to its end and returns the exit status. `stopRequested` is looked at
    // between waits; once it is true the transfer is stopped like the Cancel button does.
    int Run(const std::function<bool()>& stopRequested);

    LRESULT HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam) override;

private:
    bool TargetIsUsable() const;
    bool OpenPort();
    bool StartTransfer();
    void WaitForWorker(const std::function<bool()>& stopRequested);
    void Stop(const char* notice);
    void AnnounceStartWait();
    void WatchStartWait();
    void GiveUpStartWait();
    int FinalStatus() const;
    void ReportPortFailure(const char* what) const;

    void OnTransferResult(std::uint16_t code);
    void OnUploadFileName();
    void OnUploadSaved(WPARAM result);
    void OnUploadShort(std::uint32_t received, std::uint32_t announced);
    bool IsYmodemUpload() const;

    XferOptions m_options;
    std::FILE* m_out;
    std::FILE* m_err;
    CProgressMeter m_progress;
    CStartWait m_startWait;
    std::string m_strFilePath;
    std::string m_strUploadFolder;
    std::string m_strUploadName;
    std::optional<std::uint16_t> m_result;
    int m_nPort = 0;
    bool m_bStopping = false;
    bool m_bPortLost = false;   // the device went away during the transfer
    bool m_bUploadNamed = false;   // a Y-Modem upload's data took the announced name
    bool m_bStartTimedOut = false;   // --start-timeout passed before the box started
    // Last member: destroyed first, while the handlers above are still usable.
    CCommSession m_session;
};
