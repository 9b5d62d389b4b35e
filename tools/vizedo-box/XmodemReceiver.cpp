/*
 * Runs the box's side of an X-Modem download. Block 1 goes to the acceptor with the numbers the
 * caller read, and so does each later SOH or STX. The run continues until a block is out of
 * sequence or an end arrives.
 */
#include "tools/vizedo-box/XmodemReceiver.h"

#include "protocol/Blocks.h"
#include "tools/vizedo-box/ResultWords.h"

namespace box {

CXmodemReceiver::CXmodemReceiver(CBoxLine& line, CBlockAcceptor& acceptor, Millis quiet)
    : m_line(line), m_acceptor(acceptor), m_quiet(quiet)
{
}

std::string CXmodemReceiver::Run(std::uint8_t start, std::uint8_t number, bool numbersValid)
{
    BlockOutcome outcome = m_acceptor.TakeNumbered(start, number, numbersValid);
    while (outcome != BlockOutcome::OutOfSequence) {
        const int byte = m_line.ReadByte(m_quiet);
        if (byte == SOH || byte == STX) {
            outcome = m_acceptor.Take(static_cast<std::uint8_t>(byte));
            continue;
        }
        if (byte == CAN)
            return RESULT_PC_CANCELLED;
        if (byte == EOT)
            m_acceptor.Answer(ACK);
        if (byte == CRC_REQUEST)
            m_leftover = byte;
        // A quiet line, an EOT and a C all end the image the same way, and only the C is kept as
        // Leftover.
        if (byte == NO_BYTE || byte == EOT || byte == CRC_REQUEST)
            return Finish();
    }
    return RESULT_OUT_OF_SEQUENCE;
}

std::string CXmodemReceiver::Finish()
{
    if (m_line.Stopping())
        return RESULT_STOPPED;
    // A download in which no block was accepted counts as abandoned.
    return m_acceptor.Abandoned() || !m_acceptor.Started() ? RESULT_ABANDONED : RESULT_OK;
}

}  // namespace box
