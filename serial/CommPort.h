// The serial port object: which COM port, its line configuration, and the open device.
#pragma once

#include "platform/SerialDevice.h"
#include "platform/WinTypes.h"

// The default line configuration: 115200 8N1, DTR and RTS enabled, no flow control.
extern const DCB g_dcbDefault;

class CCommPort {
public:
    CCommPort();
    ~CCommPort();
    CCommPort(const CCommPort&) = delete;
    CCommPort& operator=(const CCommPort&) = delete;

    int SetPort(int n);
    int SetConfig(const DCB& dcb);
    int SetPortConfig(int n, const DCB& dcb);

    int Open();
    int Close();
    int Purge();

    // Each returns 0 without touching the device while the port is closed.
    int Read(void* buffer, DWORD length, DWORD* bytesRead);
    int Write(const void* buffer, DWORD length, DWORD* bytesWritten);
    int SetMask(DWORD mask);
    int WaitEvent(DWORD* mask);
    int ClearError(DWORD* errors, COMSTAT* status);

    platform::HPORT m_hPort = nullptr;
    int m_nPort = -1;
    DCB m_dcb;
    int m_bOpen = 0;
};
