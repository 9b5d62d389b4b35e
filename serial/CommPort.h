// The serial port object: which COM port, its line configuration, and the open device.
#pragma once

#include "platform/PortFailure.h"
#include "platform/SerialDevice.h"
#include "platform/WinTypes.h"

#include <atomic>
#include <chrono>
#include <mutex>
#include <string>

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

    // Open also lets go of a device found lost before it opens afresh; Close releases the
    // device whether it is open or was found lost.
    int Open();
    int Close();
    int Purge();

    // Each returns 0 without touching the device while the port is closed (SetMask: while no
    // device is held). One that fails because the device has gone (unplugged, hung up, its
    // node removed) marks the port closed: m_bOpen drops to 0, the device stays held until
    // Close.
    int Read(void* buffer, DWORD length, DWORD* bytesRead);
    int Write(const void* buffer, DWORD length, DWORD* bytesWritten);
    int SetMask(DWORD mask);
    int WaitEvent(DWORD* mask);
    int ClearError(DWORD* errors, COMSTAT* status);
    // Waits for `length` queued bytes of a `burst` on its way until `deadline` (see
    // platform::WaitSerialInput); Lost at once while the port is closed.
    platform::InputWait WaitInput(DWORD length, DWORD burst,
                                  std::chrono::steady_clock::time_point deadline);

    // Why the last Open failed, or why the open port was lost; kind None after a successful
    // Open. Any thread may ask.
    platform::PortFailure LastFailure() const;
    // The same as text: the reason, and the remedy on a second line when there is one; empty
    // when nothing failed.
    std::string FailureText() const;
    // True while a device is held: open, or found lost and not closed yet.
    bool HoldsDevice() const { return m_hPort != nullptr; }

    platform::HPORT m_hPort = nullptr;
    int m_nPort = -1;
    DCB m_dcb;
    // Written by the user-interface thread (Open, Close) and by the thread that finds the
    // device gone.
    std::atomic<int> m_bOpen{0};

private:
    int Checked(bool ok);
    void SetFailure(const platform::PortFailure& failure);
    bool OpenDevice(const std::string& path);

    mutable std::mutex m_failureLock;
    platform::PortFailure m_failure;
};
