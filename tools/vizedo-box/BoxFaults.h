// The ways the box can misbehave on purpose, as chosen on the command line.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace box {

// Block `block` (1 = the first data block) is treated so for its first `copies` arrivals
// (downloads) or acknowledgements (uploads). A block of 0 means the fault is off.
struct BlockFault {
    std::uint32_t block = 0;
    unsigned copies = 0;
};

struct BoxFaults {
    bool mute = false;                       // never write a byte
    BlockFault nak;                          // downloads: answer NAK
    BlockFault cancel;                       // downloads: answer CAN
    BlockFault stray;                        // downloads: answer STRAY_REPLY
    BlockFault loseAck;                      // downloads: no answer; uploads: ignore the ACK
    unsigned delayMs = 0;                    // before every answer and every block sent
    std::uint32_t announceExtra = 0;         // Y-Modem uploads: announced size minus real size
    std::optional<std::string> headerName;   // Y-Modem uploads: name put in the header
};

// A byte that means nothing in either protocol.
constexpr std::uint8_t STRAY_REPLY = '?';

}  // namespace box
