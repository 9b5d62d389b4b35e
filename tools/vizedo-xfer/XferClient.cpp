#include "tools/vizedo-xfer/XferClient.h"

#include "app/UploadNaming.h"
#include "platform/ComPorts.h"
#include "platform/File.h"
#include "platform/PortFailure.h"
#include "protocol/Messages.h"
#include "protocol/Status.h"
#include "serial/StartWaitNotice.h"
#include "tools/vizedo-xfer/BenchPlan.h"
#include "tools/vizedo-xfer/ConsoleReporter.h"
#include "tools/vizedo-xfer/Sha256.h"
#include "tools/vizedo-xfer/XferResult.h"

#include <cerrno>
#include <cstring>
#include <filesystem>

namespace {

constexpr const char* SETTINGS_FILE = "Serial.ini";
constexpr unsigned WAIT_STEP_MS = 100;

// The size of a file a transfer ended with; 0 when it cannot be found.
std::uint64_t FileBytes(const std::string& path)
{
    std::error_code error;
    const std::uintmax_t size = std::filesystem::file_size(path, error);
    return error ? 0 : size;
}

}  // namespace

CXferClient::CXferClient(const XferOptions& options, std::FILE* out, std::FILE* err,
                         bool interactive)
    : m_options(options),
      m_port(SinglePort(options)),
      m_ownReporter(std::make_unique<CConsoleReporter>(out, err, interactive)),
      m_reporter(*m_ownReporter),
      m_startWait(options.startTimeout),
      m_session(this)
{
}

CXferClient::CXferClient(const XferOptions& options, const XferPort& port,
                         CXferReporter& reporter)
    : m_options(options), m_port(port), m_reporter(reporter),
      m_startWait(options.startTimeout),
      m_session(this)
{
}

CXferClient::~CXferClient() = default;

int CXferClient::Run(const std::function<bool()>& stopRequested)
{
    m_outcome.started = std::chrono::system_clock::now();
    m_openedAt = std::chrono::steady_clock::now();
    const int status = Transfer(stopRequested);
    RecordOutcome(status);
    m_reporter.Ended(m_outcome);
    return status;
}

int CXferClient::Transfer(const std::function<bool()>& stopRequested)
{
    if (!TargetIsUsable())
        return EXIT_XFER_FILE;
    if (!OpenPort())
        return EXIT_XFER_PORT;
    if (!StartTransfer())
        return EXIT_XFER_FILE;
    m_reporter.Started();
    AnnounceStartWait();
    WaitForWorker(stopRequested);
    if (!m_session.m_pPort->m_bOpen)
        m_bPortLost = true;
    m_session.Disconnect();
    const int status = FinalStatus();
    if (m_bPortLost && status != EXIT_XFER_SUCCESS)
        ReportPortFailure("was lost");
    if (status != EXIT_XFER_SUCCESS)
        DiscardFailedXmodemUpload();
    return status;
}

// A failed or stopped X-Modem upload would leave the file holding part of a dump, which later
// reads as a whole one; the window removes it too. The worker has closed it by now.
void CXferClient::DiscardFailedXmodemUpload() const
{
    if (m_options.direction != XferDirection::Upload || m_options.protocol != PROTOCOL_XMODEM)
        return;
    if (!platform::DeleteFile(m_strFilePath.c_str()) && errno != ENOENT)
        m_reporter.Notice("could not delete the partial upload " + m_strFilePath + ": " +
                          std::strerror(errno));
}

// An X-Modem upload receives into a file, and ".bin" is added to a name without it: a folder
// named there would give "FOLDER.bin" beside it, or a hidden ".bin" inside it for "FOLDER/",
// which nobody means. Refused before the port is opened.
bool CXferClient::TargetIsUsable() const
{
    const std::string& target = m_options.target;
    if (m_options.direction != XferDirection::Upload || m_options.protocol != PROTOCOL_XMODEM ||
        (!target.ends_with('/') && !platform::IsFolder(target)))
        return true;
    const std::string example = target + (target.ends_with('/') ? "" : "/") + "dump.bin";
    m_reporter.Notice(target + " names a folder: an X-Modem upload receives into a file; give a "
                               "file name, such as " + example);
    return false;
}

void CXferClient::RecordOutcome(int status)
{
    const auto end = m_resultAt.value_or(std::chrono::steady_clock::now());
    m_outcome.status = status;
    m_outcome.result = m_result && status == ExitStatusForResult(*m_result)
        ? ResultWords(*m_result, m_options.direction)
        : StatusWords(status, m_options.direction);
    if (m_port.numbered)
        m_outcome.port = m_nPort;
    m_outcome.device = m_port.device.empty() ? ComPortDevice(m_nPort) : m_port.device;
    m_outcome.file = m_strSavedPath.empty() ? m_strFilePath : m_strSavedPath;
    m_outcome.bytes = status == EXIT_XFER_SUCCESS || status == EXIT_XFER_NOT_NAMED
        ? FileBytes(m_outcome.file)
        : m_bytesDone;
    m_outcome.seconds = std::chrono::duration<double>(end - m_openedAt).count();
    m_outcome.retries = m_session.m_nRetries;
    if (status == EXIT_XFER_SUCCESS || status == EXIT_XFER_NOT_NAMED)
        m_outcome.sha256 = FileSha256(m_outcome.file);
}

std::string CXferClient::PortName() const
{
    return m_port.name.empty() ? "COM" + std::to_string(m_nPort) : m_port.name;
}

// 1. Settings from "Serial.ini", 2. the command line's choices over them, 3. connect.
bool CXferClient::OpenPort()
{
    m_session.LoadSettings(SETTINGS_FILE);
    CCommPort& port = *m_session.m_pPort;
    int n = m_port.number != 0 ? m_port.number : port.m_nPort;
    if (!m_port.device.empty()) {
        if (m_port.number == 0 && (n < 1 || n > 9))
            n = 1;
        platform::SetComDeviceOverride(n, m_port.device);
    }
    DCB dcb = port.m_dcb;
    dcb.BaudRate = m_options.baud.value_or(dcb.BaudRate);
    dcb.ByteSize = static_cast<BYTE>(m_options.dataBits.value_or(dcb.ByteSize));
    dcb.Parity = static_cast<BYTE>(m_options.parity.value_or(dcb.Parity));
    dcb.StopBits = static_cast<BYTE>(m_options.stopBits.value_or(dcb.StopBits));
    m_nPort = n;
    if (port.SetPortConfig(n, dcb) && m_session.Connect())
        return true;
    ReportPortFailure("could not be opened");
    return false;
}

// "COM1 (/dev/ttyUSB0) could not be opened: the reason", and the remedy on a line of its own.
void CXferClient::ReportPortFailure(const char* what) const
{
    const platform::PortFailure failure = m_session.m_pPort->LastFailure();
    m_reporter.Notice(PortName() + " (" + platform::ComDevicePath(m_nPort) + ") " + what + ": " +
                      platform::PortFailureReason(failure));
    const std::string remedy = platform::PortFailureRemedy(failure);
    if (!remedy.empty())
        m_reporter.Notice(remedy);
}

// The target as the main window builds it, then the session's start.
bool CXferClient::StartTransfer()
{
    int started = 0;
    if (m_options.direction == XferDirection::Download) {
        m_strFilePath = m_port.target;
        started = m_session.StartDownload(m_strFilePath.c_str(), m_options.protocol);
    } else {
        if (m_options.protocol == PROTOCOL_YMODEM) {
            m_strUploadFolder = m_port.target;
            m_strFilePath = JoinUploadPath(m_strUploadFolder, UPLOAD_TEMP_NAME);
        } else {
            m_strFilePath = WithBinExtension(m_port.target);
        }
        started = m_session.StartUpload(m_strFilePath.c_str(), m_options.protocol);
    }
    if (!started) {
        m_reporter.Notice("Not Find - DownLoad File!!");
        m_reporter.Notice(m_strFilePath);
        const std::string problem = platform::FileProblem(
            m_strFilePath.c_str(), m_options.direction == XferDirection::Upload);
        if (!problem.empty())
            m_reporter.Notice(m_strFilePath + ": " + problem);
    }
    return started != 0;
}

void CXferClient::WaitForWorker(const std::function<bool()>& stopRequested)
{
    bool download = m_options.direction == XferDirection::Download;
    // The worker cannot have closed its own handle yet: before that it sends us messages,
    // and this thread has not handled any so far.
    platform::HTHREAD worker = platform::DuplicateThreadHandle(
        download ? m_session.m_hDownloadThread.load() : m_session.m_hUploadThread.load());
    while (worker != nullptr) {
        platform::PumpMessages();
        if (platform::WaitThreadStep(worker, WAIT_STEP_MS))
            break;
        if (m_bStopping)
            continue;
        // A lost device cannot carry the transfer any further, and a worker that waits for
        // the box until Cancel would wait for ever: it is stopped, as the window's refresh does.
        if (!m_session.m_pPort->m_bOpen) {
            m_bPortLost = true;
            Stop(nullptr);
        } else if (stopRequested()) {
            Stop("Wait a Moment....");
        } else {
            WatchStartWait();
        }
    }
    platform::PumpMessages();
    if (worker != nullptr)
        platform::CloseThreadHandle(worker);
    m_reporter.EndProgress();
}

void CXferClient::Stop(const char* notice)
{
    m_bStopping = true;
    m_reporter.EndProgress();
    if (notice != nullptr)
        m_reporter.Info(notice);
    if (m_options.direction == XferDirection::Download)
        m_session.StopDownload();
    else
        m_session.StopUpload();
}

// Said once, at once: with no box, or a port that leads nowhere, nothing else would be seen
// until the box is switched on.
void CXferClient::AnnounceStartWait()
{
    const bool download = m_options.direction == XferDirection::Download;
    std::string notice = StartWaitNotice(PortName(), platform::ComDevicePath(m_nPort), download,
                                         m_strFilePath, "Ctrl-C");
    if (m_options.startTimeout)
        notice += " (giving up after " + std::to_string(*m_options.startTimeout) + " s)";
    m_reporter.Info(notice);
    m_startWait.Begin(CStartWait::Clock::now());
}

void CXferClient::WatchStartWait()
{
    if (!m_startWait.Waiting())
        return;
    const auto now = CStartWait::Clock::now();
    if (!m_startWait.Expired(now)) {
        m_reporter.Waited(m_startWait.SecondsWaited(now));
        return;
    }
    // A first block or header the worker has already sent word of ends the wait in time.
    platform::PumpMessages();
    if (m_startWait.Expired(now))
        GiveUpStartWait();
}

// Ends the transfer as a stop does, so that the box's side is told too; the worker's stopped
// result is then reported as the box's silence (see OnTransferResult).
void CXferClient::GiveUpStartWait()
{
    m_bStartTimedOut = true;
    m_startWait.End();
    m_reporter.Notice(PortName() + " (" + platform::ComDevicePath(m_nPort) +
                      "): the box did not start within " +
                      std::to_string(*m_options.startTimeout) + " s");
    Stop(nullptr);
}

// A transfer that failed on a lost device failed because of the port, whatever the worker
// made of it.
int CXferClient::FinalStatus() const
{
    if (m_result == RESULT_SUCCESS) {
        const bool unnamed = IsYmodemUpload() && !m_bUploadNamed;
        return unnamed ? EXIT_XFER_NOT_NAMED : EXIT_XFER_SUCCESS;
    }
    if (m_bPortLost)
        return EXIT_XFER_LINE_LOST;
    if (!m_result)
        return m_bStopping ? EXIT_XFER_STOPPED : EXIT_XFER_NO_RESULT;
    return ExitStatusForResult(*m_result);
}

LRESULT CXferClient::HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam)
{
    switch (msg) {
    case UM_TRANSFER_RESULT:
        m_startWait.End();
        OnTransferResult(static_cast<std::uint16_t>(wParam));
        break;
    case UM_SEND_PROGRESS:
    case UM_RECEIVE_PROGRESS:
        m_startWait.End();
        OnProgress(static_cast<std::uint32_t>(wParam), static_cast<std::uint32_t>(lParam));
        break;
    case UM_WAIT_NOTICE:
        m_reporter.Info("Wait a Moment....");
        break;
    case UM_UPLOAD_FILENAME:
        m_startWait.End();
        OnUploadFileName();
        break;
    case UM_UPLOAD_SAVED:
        OnUploadSaved(wParam);
        break;
    case UM_UPLOAD_SHORT:
        OnUploadShort(static_cast<std::uint32_t>(wParam), static_cast<std::uint32_t>(lParam));
        break;
    default:
        break;
    }
    return 0;
}

// The worker's closing message carries zeros: the count of the last block stays.
void CXferClient::OnProgress(std::uint32_t done, std::uint32_t total)
{
    if (total != 0)
        m_bytesDone = done;
    m_reporter.Progress(done, total);
}

void CXferClient::OnTransferResult(std::uint16_t code)
{
    // Once the start wait was given up (--start-timeout), what the worker reports comes from
    // that stop: it is said once, in the words for a box that never answered.
    if (m_bStartTimedOut && code != RESULT_SUCCESS) {
        if (m_result)
            return;
        code = RESULT_NO_HANDSHAKE;
    }
    m_result = code;
    m_resultAt = std::chrono::steady_clock::now();
    m_reporter.EndProgress();
    // The stop that follows a lost device is the tool's, not the user's: the reason says more.
    if (code == RESULT_STOPPED && m_bPortLost)
        return;
    m_reporter.Result(ResultWords(code, m_options.direction));
}

void CXferClient::OnUploadFileName()
{
    m_strUploadName.assign(m_session.m_szRecvName, strnlen(m_session.m_szRecvName, PATH_FIELD));
    const std::string expected = ExpectedUploadPath(m_strUploadFolder, m_strUploadName);
    m_reporter.EndProgress();
    if (!expected.empty())
        m_reporter.Info("Receiving " + expected);
}

void CXferClient::OnUploadSaved(WPARAM result)
{
    if (!IsYmodemUpload())
        return;
    if (result != 0) {
        if (!DiscardUpload(m_strUploadFolder))
            m_reporter.Notice("could not delete " + m_strFilePath);
        return;
    }
    const SavedUpload saved = SaveUpload(m_strUploadFolder, m_strUploadName);
    m_bUploadNamed = saved.problem.empty();
    m_strSavedPath = saved.path;
    if (m_bUploadNamed)
        m_reporter.Info("Saved " + saved.path);
    else
        m_reporter.Notice(UnnamedUploadMessage(m_strUploadName, saved));
}

// The usual cause is a file that is no image (or the wrong protocol chosen on the box): its
// bytes 12..15 announce a length it does not have.
void CXferClient::OnUploadShort(std::uint32_t received, std::uint32_t announced)
{
    m_reporter.EndProgress();
    m_reporter.Notice("The box ended after " + std::to_string(received) + " of the " +
                      std::to_string(announced) + " bytes its first block announced.");
    m_reporter.Notice("X-Modem uploads expect an image with its length at bytes 12..15; "
                      "other files go by Y-Modem (--protocol ymodem).");
}

bool CXferClient::IsYmodemUpload() const
{
    return m_options.protocol == PROTOCOL_YMODEM && m_options.direction == XferDirection::Upload;
}
