#include "tools/vizedo-xfer/XferClient.h"

#include "app/UploadNaming.h"
#include "platform/ComPorts.h"
#include "platform/File.h"
#include "platform/PortFailure.h"
#include "protocol/Messages.h"
#include "protocol/Status.h"
#include "serial/StartWaitNotice.h"
#include "tools/vizedo-xfer/XferResult.h"

#include <cstring>

namespace {

constexpr const char* SETTINGS_FILE = "Serial.ini";
constexpr unsigned WAIT_STEP_MS = 100;

}  // namespace

CXferClient::CXferClient(const XferOptions& options, std::FILE* out, std::FILE* err,
                         bool interactive)
    : m_options(options), m_out(out), m_err(err), m_progress(err, interactive),
      m_startWait(options.startTimeout), m_session(this)
{
}

CXferClient::~CXferClient() = default;

int CXferClient::Run(const std::function<bool()>& stopRequested)
{
    if (!TargetIsUsable())
        return EXIT_XFER_FILE;
    if (!OpenPort())
        return EXIT_XFER_PORT;
    if (!StartTransfer())
        return EXIT_XFER_FILE;
    AnnounceStartWait();
    WaitForWorker(stopRequested);
    if (!m_session.m_pPort->m_bOpen)
        m_bPortLost = true;
    m_session.Disconnect();
    const int status = FinalStatus();
    if (m_bPortLost && status != EXIT_XFER_SUCCESS)
        ReportPortFailure("was lost");
    return status;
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
    std::fprintf(m_err, "%s names a folder: an X-Modem upload receives into a file; give a file "
                        "name, such as %s\n",
                 target.c_str(), example.c_str());
    return false;
}

// 1. Settings from "Serial.ini", 2. the command line's choices over them, 3. connect.
bool CXferClient::OpenPort()
{
    m_session.LoadSettings(SETTINGS_FILE);
    CCommPort& port = *m_session.m_pPort;
    int n = m_options.port.value_or(port.m_nPort);
    if (!m_options.device.empty()) {
        if (n < 1 || n > 9)
            n = 1;
        platform::SetComDeviceOverride(n, m_options.device);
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
    std::fprintf(m_err, "COM%d (%s) %s: %s\n", m_nPort, platform::ComDevicePath(m_nPort).c_str(),
                 what, platform::PortFailureReason(failure).c_str());
    const std::string remedy = platform::PortFailureRemedy(failure);
    if (!remedy.empty())
        std::fprintf(m_err, "%s\n", remedy.c_str());
}

// The target as the main window builds it, then the session's start.
bool CXferClient::StartTransfer()
{
    int started = 0;
    if (m_options.direction == XferDirection::Download) {
        m_strFilePath = m_options.target;
        started = m_session.StartDownload(m_strFilePath.c_str(), m_options.protocol);
    } else {
        if (m_options.protocol == PROTOCOL_YMODEM) {
            m_strUploadFolder = m_options.target;
            m_strFilePath = JoinUploadPath(m_strUploadFolder, UPLOAD_TEMP_NAME);
        } else {
            m_strFilePath = WithBinExtension(m_options.target);
        }
        started = m_session.StartUpload(m_strFilePath.c_str(), m_options.protocol);
    }
    if (!started) {
        std::fprintf(m_err, "Not Find - DownLoad File!!\n%s\n", m_strFilePath.c_str());
        const std::string problem = platform::FileProblem(
            m_strFilePath.c_str(), m_options.direction == XferDirection::Upload);
        if (!problem.empty())
            std::fprintf(m_err, "%s: %s\n", m_strFilePath.c_str(), problem.c_str());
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
    m_progress.Finish();
}

void CXferClient::Stop(const char* notice)
{
    m_bStopping = true;
    m_progress.Finish();
    if (notice != nullptr)
        std::fprintf(m_err, "%s\n", notice);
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
    std::fprintf(m_err, "%s",
                 StartWaitNotice(m_nPort, download, m_strFilePath, "Ctrl-C").c_str());
    if (m_options.startTimeout)
        std::fprintf(m_err, " (giving up after %u s)", *m_options.startTimeout);
    std::fprintf(m_err, "\n");
    std::fflush(m_err);
    m_startWait.Begin(CStartWait::Clock::now());
}

void CXferClient::WatchStartWait()
{
    if (!m_startWait.Waiting())
        return;
    const auto now = CStartWait::Clock::now();
    if (!m_startWait.Expired(now)) {
        m_progress.ShowWaited(m_startWait.SecondsWaited(now));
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
    m_progress.Finish();
    std::fprintf(m_err, "COM%d (%s): the box did not start within %u s\n", m_nPort,
                 platform::ComDevicePath(m_nPort).c_str(), *m_options.startTimeout);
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
        m_progress.Update(static_cast<std::uint32_t>(wParam), static_cast<std::uint32_t>(lParam),
                          CProgressMeter::Clock::now());
        break;
    case UM_WAIT_NOTICE:
        m_progress.Finish();
        std::fprintf(m_err, "Wait a Moment....\n");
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
    m_progress.Finish();
    // The stop that follows a lost device is the tool's, not the user's: the reason says more.
    if (code == RESULT_STOPPED && m_bPortLost)
        return;
    const char* text = ResultText(code, m_options.direction);
    if (text != nullptr)
        std::fprintf(m_out, "%s\n", text);
    else
        std::fprintf(m_out, "Unknown result 0x%04X\n", static_cast<unsigned>(code));
    std::fflush(m_out);
}

void CXferClient::OnUploadFileName()
{
    m_strUploadName.assign(m_session.m_szRecvName, strnlen(m_session.m_szRecvName, PATH_FIELD));
    const std::string expected = ExpectedUploadPath(m_strUploadFolder, m_strUploadName);
    m_progress.Finish();
    if (!expected.empty())
        std::fprintf(m_err, "Receiving %s\n", expected.c_str());
}

void CXferClient::OnUploadSaved(WPARAM result)
{
    if (!IsYmodemUpload())
        return;
    if (result != 0) {
        if (!DiscardUpload(m_strUploadFolder))
            std::fprintf(m_err, "could not delete %s\n", m_strFilePath.c_str());
        return;
    }
    const SavedUpload saved = SaveUpload(m_strUploadFolder, m_strUploadName);
    m_bUploadNamed = saved.problem.empty();
    if (m_bUploadNamed)
        std::fprintf(m_err, "Saved %s\n", saved.path.c_str());
    else
        std::fprintf(m_err, "%s\n", UnnamedUploadMessage(m_strUploadName, saved).c_str());
}

// The usual cause is a file that is no image (or the wrong protocol chosen on the box): its
// bytes 12..15 announce a length it does not have.
void CXferClient::OnUploadShort(std::uint32_t received, std::uint32_t announced)
{
    m_progress.Finish();
    std::fprintf(m_err,
                 "The box ended after %u of the %u bytes its first block announced.\n"
                 "X-Modem uploads expect an image with its length at bytes 12..15; "
                 "other files go by Y-Modem (--protocol ymodem).\n",
                 received, announced);
}

bool CXferClient::IsYmodemUpload() const
{
    return m_options.protocol == PROTOCOL_YMODEM && m_options.direction == XferDirection::Upload;
}
