// The box's end of a new pseudo-terminal. The PC opens the other end (the slave) as its
// serial port. The box keeps a descriptor of the slave open itself, so that the line does not
// hang up each time the PC closes its port between transfers, and so that it can take back
// bytes the PC has not read.
#pragma once

#include "tools/vizedo-box/BoxLine.h"
#include "tools/vizedo-box/LinePacer.h"

#include <functional>
#include <string>

namespace box {

class CPtyLine final : public CBoxLine {
public:
    // `stopRequested` is asked at least every 50 ms while the line waits; `baud` paces writes
    // (0: no pacing).
    CPtyLine(std::function<bool()> stopRequested, unsigned baud);
    ~CPtyLine() override;
    CPtyLine(const CPtyLine&) = delete;
    CPtyLine& operator=(const CPtyLine&) = delete;

    // Makes the pty; false with `error` (and the system's reason) when that fails.
    bool Open(std::string* error);
    const std::string& slavePath() const { return m_slavePath; }

    int ReadByte(Millis wait) override;
    bool Write(const std::uint8_t* data, std::size_t length) override;
    void Withdraw() override;
    void Pause(Millis wait) override;
    bool Stopping() override;

private:
    bool Fill(Millis wait);
    bool WaitUntil(CLinePacer::Clock::time_point when);
    bool WriteAll(const std::uint8_t* data, std::size_t length);
    bool SetUpSlave(std::string* error);

    std::function<bool()> m_stopRequested;
    bool m_stopping = false;
    CLinePacer m_pacer;
    int m_master = -1;
    int m_slave = -1;
    std::string m_slavePath;
    std::uint8_t m_buffer[4096] = {};
    std::size_t m_next = 0;
    std::size_t m_end = 0;
};

}  // namespace box
