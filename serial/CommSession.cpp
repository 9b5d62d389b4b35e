// Construction, settings file, connect and disconnect of the comm object.
#include "serial/CommSession.h"

#include "platform/Profile.h"
#include "serial/PortProbe.h"

#include <cstdio>

namespace {

constexpr const char* kSection = "COM";

unsigned ReadKey(const char* key, int defaultValue, const char* fileName)
{
    return platform::GetPrivateProfileInt(kSection, key, defaultValue, fileName);
}

bool WriteKey(const char* key, int value, const char* fileName)
{
    char text[16];
    std::snprintf(text, sizeof text, "%d", value);
    return platform::WritePrivateProfileString(kSection, key, text, fileName);
}

}  // namespace

CCommSession::CCommSession(platform::HWND hNotifyWnd) : m_pPort(new CCommPort)
{
    if (!g_bPortsProbed)
        ProbeAllPorts();
    m_hNotifyWnd = hNotifyWnd;
}

CCommSession::~CCommSession()
{
    Disconnect();
    WaitForEndingWorker();
    delete m_pPort;
}

int CCommSession::LoadSettings(const char* fileName)
{
    m_pPort->SetPort(static_cast<int>(ReadKey("Id", 1, fileName)));
    // Fields other than these five always keep their defaults, whatever the file holds.
    DCB dcb = g_dcbDefault;
    dcb.BaudRate = ReadKey("BaudRate", static_cast<int>(g_dcbDefault.BaudRate), fileName);
    dcb.ByteSize = static_cast<BYTE>(ReadKey("DataBits", g_dcbDefault.ByteSize, fileName));
    dcb.StopBits = static_cast<BYTE>(ReadKey("StopBits", g_dcbDefault.StopBits, fileName));
    dcb.Parity = static_cast<BYTE>(ReadKey("Parity", g_dcbDefault.Parity, fileName));
    dcb.fParity = ReadKey("ParityCheck", g_dcbDefault.fParity, fileName) & 1u;
    m_pPort->SetConfig(dcb);
    return 1;
}

// Writes all six keys even when some fail, and reports 0 when any write failed, so that a
// settings change that did not reach the file is not taken for a saved one.
int CCommSession::SaveSettings(const char* fileName)
{
    const DCB dcb = m_pPort->m_dcb;
    bool saved = WriteKey("Id", m_pPort->m_nPort, fileName);
    saved &= WriteKey("BaudRate", static_cast<int>(dcb.BaudRate), fileName);
    saved &= WriteKey("DataBits", dcb.ByteSize, fileName);
    saved &= WriteKey("StopBits", dcb.StopBits, fileName);
    saved &= WriteKey("Parity", dcb.Parity, fileName);
    saved &= WriteKey("ParityCheck", static_cast<int>(dcb.fParity), fileName);
    return saved ? 1 : 0;
}

int CCommSession::Connect()
{
    if (platform::IsHandlingSentMessage())
        return 0;
    if (m_pPort->m_bOpen)
        return 1;
    // A port found lost still holds its device and maybe its threads: end them first.
    Disconnect();
    if (!m_pPort->Open())
        return 0;
    if (!StartReceiver()) {
        m_pPort->Close();
        return 0;
    }
    return 1;
}

// Also ends a port that a thread found lost: it reads as closed, but its device, its receive
// thread and perhaps a worker are still there.
int CCommSession::Disconnect()
{
    if (platform::IsHandlingSentMessage())
        return 0;
    if (!m_pPort->HoldsDevice())
        return 1;
    if (m_hDownloadThread.load() != nullptr)
        StopDownload();
    if (m_hUploadThread.load() != nullptr)
        StopUpload();
    // A stop that met a worker ending by itself returns before the worker has restarted the
    // receive thread; wait for that, or the receiver would outlive the port.
    WaitForEndingWorker();
    StopReceiver();
    m_pPort->Close();
    return 1;
}
