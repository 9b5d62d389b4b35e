// What the box tells about one transfer: one line on stdout, for people and for launchers.
//   transfer PROTOCOL DIRECTION result=R size=N crc32=HEX blocks=N retries=N seconds=S name=NAME
// The name comes last so that it may hold blanks.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

namespace box {

class CTransferRecord {
public:
    using Clock = std::chrono::steady_clock;

    // `protocol` "xmodem" or "ymodem"; `direction` "download" (PC to box) or "upload".
    CTransferRecord(const char* protocol, const char* direction, Clock::time_point start);

    void SetName(const std::string& name) { m_name = name; }
    const std::string& name() const { return m_name; }
    void CountBlock() { ++m_blocks; }
    void CountRetry() { ++m_retries; }
    unsigned blocks() const { return m_blocks; }

    // The line for a transfer that ended at `end` with `result` over `data`.
    std::string Line(const std::string& result, const std::vector<std::uint8_t>& data,
                     Clock::time_point end) const;

private:
    const char* m_protocol;
    const char* m_direction;
    Clock::time_point m_start;
    std::string m_name;
    unsigned m_blocks = 0;
    unsigned m_retries = 0;
};

}  // namespace box
