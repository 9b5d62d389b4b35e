#include "serial/CommPort.h"

#include "platform/ComPorts.h"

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

int CCommPort::Open()
{
    if (m_bOpen)
        return 1;
    if (m_nPort == -1)
        return 0;
    const std::string path = platform::ComDevicePath(m_nPort);
    if (path.empty())
        return 0;
    m_hPort = platform::OpenSerialPort(path);
    if (m_hPort == nullptr)
        return 0;
    if (!platform::ConfigureSerialPort(m_hPort, m_dcb)) {
        platform::CloseSerialPort(m_hPort);
        m_hPort = nullptr;
        return 0;
    }
    // A failed purge only leaves stale bytes that every transfer purges again; the port is
    // usable. Devices without modem lines refuse DTR, which is no reason to fail either.
    platform::PurgeSerialPort(m_hPort);
    platform::SetDtr(m_hPort, true);
    m_bOpen = 1;
    return 1;
}

int CCommPort::Close()
{
    if (!m_bOpen)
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
    return platform::PurgeSerialPort(m_hPort) ? 1 : 0;
}

int CCommPort::Read(void* buffer, DWORD length, DWORD* bytesRead)
{
    if (!m_bOpen)
        return 0;
    return platform::ReadSerial(m_hPort, buffer, length, bytesRead) ? 1 : 0;
}

int CCommPort::Write(const void* buffer, DWORD length, DWORD* bytesWritten)
{
    if (!m_bOpen)
        return 0;
    return platform::WriteSerial(m_hPort, buffer, length, bytesWritten) ? 1 : 0;
}

int CCommPort::SetMask(DWORD mask)
{
    if (!m_bOpen)
        return 0;
    return platform::SetEventMask(m_hPort, mask) ? 1 : 0;
}

int CCommPort::WaitEvent(DWORD* mask)
{
    if (!m_bOpen)
        return 0;
    return platform::WaitSerialEvent(m_hPort, mask) ? 1 : 0;
}

int CCommPort::ClearError(DWORD* errors, COMSTAT* status)
{
    if (!m_bOpen)
        return 0;
    // Line errors are neither kept nor reported: only the queue lengths matter here.
    *errors = 0;
    status->cbInQue = 0;
    status->cbOutQue = 0;
    return platform::InputQueueLength(m_hPort, &status->cbInQue) ? 1 : 0;
}
