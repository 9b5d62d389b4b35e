/*
 * Sends one file as a Y-Modem upload through the block transmitter: the header block, the wait for
 * the data request, the data blocks, the end of file, a second request, and the closing block of
 * zeros. Each step runs only after the one before it was acknowledged, and the first other outcome
 * is returned as it is.
 */
#include "tools/vizedo-box/YmodemSender.h"

#include "protocol/Blocks.h"
#include "tools/vizedo-box/YmodemHeader.h"

namespace box {

SendOutcome CYmodemSender::Run(const std::string& name, std::uint64_t announcedSize,
                               const std::vector<std::uint8_t>& data)
{
    const std::vector<std::uint8_t> header = BuildYmodemHeader(name, announcedSize);
    SendOutcome outcome = m_transmitter.Send(0, header.data(),
                                             static_cast<unsigned>(header.size()), false);
    // The C after the ACK asks for the data; left unread it would look like a refusal.
    if (outcome == SendOutcome::Acked)
        outcome = m_transmitter.AwaitRequest();
    if (outcome == SendOutcome::Acked)
        outcome = m_transmitter.SendData(data);
    if (outcome == SendOutcome::Acked)
        outcome = m_transmitter.SendEndOfFile();
    if (outcome == SendOutcome::Acked)
        outcome = m_transmitter.AwaitRequest();
    if (outcome != SendOutcome::Acked)
        return outcome;
    // All zeros, so the closing block carries an empty name.
    const std::uint8_t closing[SHORT_BLOCK] = {};
    return m_transmitter.Send(0, closing, SHORT_BLOCK, true);
}

}  // namespace box
