#include "serial/CommPort.h"

#include "platform/ComPorts.h"

#include <cstdio>
#include <string>

const DCB g_dcbDefault = {
    .DCBlength = sizeof(DCB),
    .BaudRate = 115200,
    .fBinary = 1,
    .fParity = 0,
    .fOutxCtsFlow = 0,
    .fOutxDsrFlow = 0,
    .fDtrControl = DTR_CONTROL_ENABLE,
    .fDsrSensitivity = 0,
    .fTXContinueOnXoff = 0,
    .fOutX = 0,
    .fInX = 0,
    .fErrorChar = 0,
    .fNull = 0,
    .fRtsControl = RTS_CONTROL_ENABLE,
    .fAbortOnError = 0,
    .fDummy2 = 0,
    .wReserved = 0,
    .XonLim = 256,
    .XoffLim = 256,
    .ByteSize = 8,
    .Parity = NOPARITY,
    .StopBits = ONESTOPBIT,
    .XonChar = 0x11,
    .XoffChar = 0x13,
    .ErrorChar = 0x00,
    .EofChar = 0x1A,
    .EvtChar = 0x10,
    .wReserved1 = 0,
};

CCommPort::CCommPort() : m_dcb(g_dcbDefault) {}

CCommPort::~CCommPort()
{
    Close();
}

int CCommPort::SetPort(int n)
{
    if (m_bOpen)
        return 0;
    m_nPort = n;
    return 1;
}

int CCommPort::SetConfig(const DCB& dcb)
{
    if (m_bOpen && !platform::ConfigureSerialPort(m_hPort, dcb))
        return 0;
    m_dcb = dcb;
    return 1;
}

int CCommPort::SetPortConfig(int n, const DCB& dcb)
{
    if (m_bOpen && (n != m_nPort || !platform::ConfigureSerialPort(m_hPort, dcb)))
        return 0;
    m_nPort = n;
    m_dcb = dcb;
    return 1;
}

namespace {

// "9600 baud, 7 data bits, even parity, 1 stop bit" for the settings a device refused.
std::string DescribeLine(const DCB& dcb)
{
    static constexpr const char* PARITIES[] = {"no", "odd", "even", "mark", "space"};
    static constexpr const char* STOP_BITS[] = {"1 stop bit", "1.5 stop bits", "2 stop bits"};
    char text[160];
    const std::string parity =
        dcb.Parity <= SPACEPARITY ? PARITIES[dcb.Parity] : std::to_string(dcb.Parity);
    const std::string stop = dcb.StopBits <= TWOSTOPBITS
        ? STOP_BITS[dcb.StopBits]
        : "stop bits " + std::to_string(dcb.StopBits);
    std::snprintf(text, sizeof text, "%u baud, %u data bits, %s parity, %s",
                  static_cast<unsigned>(dcb.BaudRate), static_cast<unsigned>(dcb.ByteSize),
                  parity.c_str(), stop.c_str());
    return text;
}

platform::PortFailure Failure(platform::PortFailureKind kind, const std::string& device,
                              const std::string& detail = "")
{
    platform::PortFailure failure;
    failure.kind = kind;
    failure.device = device;
    failure.detail = detail;
    return failure;
}

}  // namespace

int CCommPort::Open()
{
    if (m_bOpen)
        return 1;
    Close();
    const std::string path = m_nPort == -1 ? "" : platform::ComDevicePath(m_nPort);
    if (path.empty()) {
        SetFailure(Failure(platform::PortFailureKind::NoPortChosen, path));
        return 0;
    }
    if (!OpenDevice(path))
        return 0;
    // A failed purge only leaves stale bytes that every transfer purges again; the port is
    // usable. Devices without modem lines refuse DTR, which is no reason to fail either.
    platform::PurgeSerialPort(m_hPort);
    platform::SetDtr(m_hPort, true);
    SetFailure(platform::PortFailure{});
    m_bOpen = 1;
    return 1;
}

// Opens and configures the device into m_hPort; false with the reason kept when it cannot.
bool CCommPort::OpenDevice(const std::string& path)
{
    platform::PortFailure failure;
    m_hPort = platform::OpenSerialPort(path, &failure);
    if (m_hPort == nullptr) {
        SetFailure(failure);
        return false;
    }
    if (!platform::ConfigureSerialPort(m_hPort, m_dcb)) {
        platform::CloseSerialPort(m_hPort);
        m_hPort = nullptr;
        SetFailure(Failure(platform::PortFailureKind::Refused, path, DescribeLine(m_dcb)));
        return false;
    }
    return true;
}

int CCommPort::Close()
{
    if (m_hPort == nullptr)
        return 1;
    // The device is released whatever these report: nothing else could be done with it.
    platform::SetDtr(m_hPort, false);
    platform::PurgeSerialPort(m_hPort);
    platform::CloseSerialPort(m_hPort);
    m_hPort = nullptr;
    m_bOpen = 0;
    return 1;
}

int CCommPort::Purge()
{
    if (m_hPort == nullptr)
        return 0;
    return Checked(platform::PurgeSerialPort(m_hPort));
}

int CCommPort::Read(void* buffer, DWORD length, DWORD* bytesRead)
{
    if (!m_bOpen)
        return 0;
    return Checked(platform::ReadSerial(m_hPort, buffer, length, bytesRead));
}

int CCommPort::Write(const void* buffer, DWORD length, DWORD* bytesWritten)
{
    if (!m_bOpen)
        return 0;
    return Checked(platform::WriteSerial(m_hPort, buffer, length, bytesWritten));
}

// Still works on a device found lost: it touches only the wake-up of a thread that may be
// waiting for events, which a stop must be able to end.
int CCommPort::SetMask(DWORD mask)
{
    if (m_hPort == nullptr)
        return 0;
    return platform::SetEventMask(m_hPort, mask) ? 1 : 0;
}

int CCommPort::WaitEvent(DWORD* mask)
{
    if (!m_bOpen)
        return 0;
    return Checked(platform::WaitSerialEvent(m_hPort, mask));
}

int CCommPort::ClearError(DWORD* errors, COMSTAT* status)
{
    if (!m_bOpen)
        return 0;
    // Line errors are neither kept nor reported: only the queue lengths matter here.
    *errors = 0;
    status->cbInQue = 0;
    status->cbOutQue = 0;
    return Checked(platform::InputQueueLength(m_hPort, &status->cbInQue));
}

platform::InputWait CCommPort::WaitInput(DWORD length, DWORD burst,
                                         std::chrono::steady_clock::time_point deadline)
{
    if (!m_bOpen)
        return platform::InputWait::Lost;
    const platform::InputWait end = platform::WaitSerialInput(m_hPort, length, burst, deadline);
    Checked(true);
    return end;
}

platform::PortFailure CCommPort::LastFailure() const
{
    std::lock_guard<std::mutex> lock(m_failureLock);
    return m_failure;
}

std::string CCommPort::FailureText() const
{
    const platform::PortFailure failure = LastFailure();
    const std::string remedy = platform::PortFailureRemedy(failure);
    return platform::PortFailureReason(failure) + (remedy.empty() ? "" : "\n" + remedy);
}

// The thread that finds the device gone marks the port closed; the descriptor stays until the
// user-interface thread closes it, so no other thread ever meets a closed descriptor. Looked at
// after every call: a write that got some bytes out before the device went still succeeds.
int CCommPort::Checked(bool ok)
{
    platform::PortFailure lost;
    if (m_hPort != nullptr && platform::SerialDeviceLost(m_hPort, &lost)
        && m_bOpen.exchange(0) != 0)
        SetFailure(lost);
    return ok ? 1 : 0;
}

void CCommPort::SetFailure(const platform::PortFailure& failure)
{
    std::lock_guard<std::mutex> lock(m_failureLock);
    m_failure = failure;
}
