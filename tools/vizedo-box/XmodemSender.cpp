/*
 * Sends the data blocks, then the closing EOT only when every block was acknowledged.
 */
#include "tools/vizedo-box/XmodemSender.h"

namespace box {

SendOutcome CXmodemSender::Run(const std::vector<std::uint8_t>& data)
{
    const SendOutcome outcome = m_transmitter.SendData(data);
    return outcome == SendOutcome::Acked ? m_transmitter.SendEndOfFile() : outcome;
}

}  // namespace box
