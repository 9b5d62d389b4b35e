// The --report file: one JSON object per line for every transfer, appended as each ends and
// synced to the disk, so that a crash or a power cut loses nothing already done. Ports write
// from their own threads; each line goes out in one write.
#pragma once

#include "platform/File.h"
#include "tools/vizedo-xfer/TransferOutcome.h"
#include "tools/vizedo-xfer/XferOptions.h"

#include <mutex>
#include <string>

class CReportWriter {
public:
    CReportWriter() = default;
    ~CReportWriter();
    CReportWriter(const CReportWriter&) = delete;
    CReportWriter& operator=(const CReportWriter&) = delete;

    // Creates the file or opens it for appending; false with `error` saying why.
    bool Open(const std::string& path, std::string* error);
    bool IsOpen() const { return m_file != nullptr; }

    // Appends the transfer's line; false with `error` when it could not be written whole.
    bool Write(const TransferOutcome& outcome, XferDirection direction, int protocol,
               std::string* error);

private:
    std::mutex m_lock;
    platform::HFILE m_file = nullptr;
    std::string m_path;
};

// The line for one transfer, without its line break.
std::string ReportLine(const TransferOutcome& outcome, XferDirection direction, int protocol);
