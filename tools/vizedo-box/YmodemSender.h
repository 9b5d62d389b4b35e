// The box sending a Y-Modem upload in the exchange the PC's receiver expects: the header
// (block 0) with name and size, answered with ACK and C; the data blocks; EOT, refused with
// NAK, then EOT again, answered with ACK and C; and the closing block 0 of zeros.
#pragma once

#include "tools/vizedo-box/BlockTransmitter.h"

#include <string>

namespace box {

class CYmodemSender {
public:
    explicit CYmodemSender(CBlockTransmitter& transmitter) : m_transmitter(transmitter) {}

    // Announces `name` and `announcedSize` (which need not be the size of `data`).
    SendOutcome Run(const std::string& name, std::uint64_t announcedSize,
                    const std::vector<std::uint8_t>& data);

private:
    CBlockTransmitter& m_transmitter;
};

}  // namespace box
