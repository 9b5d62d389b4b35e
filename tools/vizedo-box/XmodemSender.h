// The box sending an X-Modem upload: data blocks from 1, then EOT. The PC takes the length
// from bytes 12..15 of the data, as the box's dumps carry it.
#pragma once

#include "tools/vizedo-box/BlockTransmitter.h"

namespace box {

class CXmodemSender {
public:
    explicit CXmodemSender(CBlockTransmitter& transmitter) : m_transmitter(transmitter) {}

    SendOutcome Run(const std::vector<std::uint8_t>& data);

private:
    CBlockTransmitter& m_transmitter;
};

}  // namespace box
