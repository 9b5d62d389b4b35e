/*
 * Builds and appends per-transfer report lines. ReportLine joins JSON fields in a fixed order,
 * with strings passed through JsonString. Write appends the line and a newline under a mutex, then
 * syncs the file; Open must succeed first, and the destructor closes the file.
 */
#include "tools/vizedo-xfer/ReportWriter.h"

#include "protocol/Messages.h"
#include "tools/vizedo-xfer/JsonText.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>

namespace {

// "2026-12-13T10:04:19.250Z"
std::string IsoUtc(std::chrono::system_clock::time_point when)
{
    const auto since = when.time_since_epoch();
    const std::time_t seconds = std::chrono::duration_cast<std::chrono::seconds>(since).count();
    const auto millis =
        std::chrono::duration_cast<std::chrono::milliseconds>(since).count() % 1000;
    std::tm parts{};
    // gmtime_r gives UTC parts, with the year counted from 1900 and the month from 0, hence the
    // +1900 and +1 below.
    gmtime_r(&seconds, &parts);
    char text[96];
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", parts.tm_year + 1900,
                  parts.tm_mon + 1, parts.tm_mday, parts.tm_hour, parts.tm_min, parts.tm_sec,
                  static_cast<int>(millis));
    return text;
}

std::string Field(const char* name, const std::string& json)
{
    // The value goes in as formed JSON, so callers quote strings themselves: Field("bytes", "12")
    // gives "bytes":12.
    return std::string("\"") + name + "\":" + json;
}

}  // namespace

CReportWriter::~CReportWriter()
{
    if (m_file != nullptr)
        platform::CloseFile(m_file);
}

bool CReportWriter::Open(const std::string& path, std::string* error)
{
    m_file = platform::OpenFileForAppend(path.c_str());
    if (m_file != nullptr) {
        m_path = path;
        return true;
    }
    // Kept before the look at the path, which may set errno again.
    const int openError = errno;
    // When FileProblem has nothing to say about the path, the errno saved above supplies the
    // reason.
    std::string problem = platform::FileProblem(path.c_str(), true);
    *error = "cannot write the report " + path + ": " +
             (problem.empty() ? std::strerror(openError) : problem);
    return false;
}

bool CReportWriter::Write(const TransferOutcome& outcome, XferDirection direction, int protocol,
                          std::string* error)
{
    // The line is built before the lock is taken, so port threads contend only for the write and
    // the sync.
    const std::string line = ReportLine(outcome, direction, protocol) + "\n";
    std::lock_guard lock(m_lock);
    DWORD written = 0;
    if (platform::WriteFile(m_file, line.data(), static_cast<DWORD>(line.size()), &written) &&
        platform::SyncFile(m_file))
        return true;
    *error = "could not write the report " + m_path + ": " + std::strerror(errno);
    return false;
}

std::string ReportLine(const TransferOutcome& outcome, XferDirection direction, int protocol)
{
    char seconds[32];
    // Three decimals keep milliseconds: 1.23456 s is written as 1.235.
    std::snprintf(seconds, sizeof seconds, "%.3f", outcome.seconds);
    const std::string fields[] = {
        Field("port", outcome.port ? std::to_string(*outcome.port) : "null"),
        Field("device", JsonString(outcome.device)),
        Field("direction", direction == XferDirection::Download ? "\"download\"" : "\"upload\""),
        Field("protocol", protocol == PROTOCOL_XMODEM ? "\"xmodem\"" : "\"ymodem\""),
        Field("file", JsonString(outcome.file)),
        Field("bytes", std::to_string(outcome.bytes)),
        Field("sha256", outcome.sha256.empty() ? "null" : JsonString(outcome.sha256)),
        Field("result", JsonString(outcome.result)),
        Field("status", std::to_string(outcome.status)),
        Field("seconds", seconds),
        Field("retries", std::to_string(outcome.retries)),
        Field("started", JsonString(IsoUtc(outcome.started))),
    };
    std::string line = "{";
    for (const std::string& field : fields) {
        // A comma precedes every field but the first: the line is longer than "{" once the first
        // field is in.
        if (line.size() > 1)
            line += ',';
        line += field;
    }
    return line + "}";
}
