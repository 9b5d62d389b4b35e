#include "tools/vizedo-box/YmodemReceiver.h"

#include "protocol/Blocks.h"
#include "tools/vizedo-box/BlockIo.h"
#include "tools/vizedo-box/LineBytes.h"
#include "tools/vizedo-box/ResultWords.h"

namespace box {

CYmodemReceiver::CYmodemReceiver(CBoxLine& line, CBlockAcceptor& acceptor, Millis blockWait)
    : m_line(line), m_acceptor(acceptor), m_blockWait(blockWait)
{
}

std::string CYmodemReceiver::Run(std::uint8_t start)
{
    m_headerTaken = TakeHeader(start);
    for (;;) {
        const int byte = m_line.ReadByte(m_blockWait);
        if (byte == NO_BYTE)
            return m_line.Stopping() ? RESULT_STOPPED : RESULT_NO_BLOCK;
        if (byte == CAN)
            return RESULT_PC_CANCELLED;
        if (byte == EOT)
            TakeEndOfFile();
        if (byte != SOH && byte != STX)
            continue;
        const std::uint8_t blockStart = static_cast<std::uint8_t>(byte);
        const BlockNumbers numbers = ReadNumbers(m_line);
        // Block 0 is the closing block after the end exchange, the header again before any
        // data, and otherwise data block 256, 512, ...
        const bool zero = numbers.valid && numbers.number == 0;
        if (zero && m_ended && TakeBlockZero(blockStart))
            return Complete();
        if (zero && !m_ended && !m_acceptor.Started()) {
            m_headerTaken = TakeHeader(blockStart) || m_headerTaken;
            continue;
        }
        if (zero && m_ended)
            continue;
        // Data before a header that arrived whole would be a file without its name and size.
        if (!m_headerTaken) {
            DrainLine(m_line);
            m_acceptor.Answer(NAK);
            continue;
        }
        m_eots = 0;
        if (m_acceptor.TakeNumbered(blockStart, numbers.number, numbers.valid) ==
            BlockOutcome::OutOfSequence)
            return RESULT_OUT_OF_SEQUENCE;
    }
}

// A header that arrives whole is answered with ACK and C (send the data); a damaged one
// with NAK.
bool CYmodemReceiver::TakeHeader(std::uint8_t start)
{
    std::uint8_t field[LONG_BLOCK];
    const unsigned length = DataLength(start);
    if (!ReadBlockData(m_line, field, length, false)) {
        DrainLine(m_line);
        m_acceptor.Answer(NAK);
        return false;
    }
    m_header = ParseYmodemHeader(field, length);
    const std::uint8_t reply[2] = {ACK, CRC_REQUEST};
    m_acceptor.Answer(reply, sizeof reply);
    return true;
}

// The closing block: its content is not used, only acknowledged once it arrives whole.
bool CYmodemReceiver::TakeBlockZero(std::uint8_t start)
{
    std::uint8_t field[LONG_BLOCK];
    if (!ReadBlockData(m_line, field, DataLength(start), false)) {
        DrainLine(m_line);
        m_acceptor.Answer(NAK);
        return false;
    }
    m_acceptor.Answer(ACK);
    return true;
}

// The first EOT of an exchange is refused, the second acknowledged with a request for the
// closing block; a third starts the exchange again (the PC missed our answer).
void CYmodemReceiver::TakeEndOfFile()
{
    m_eots = m_eots == 1 ? 2 : 1;
    m_ended = m_eots == 2;
    if (m_eots == 1) {
        m_acceptor.Answer(NAK);
        return;
    }
    const std::uint8_t reply[2] = {ACK, CRC_REQUEST};
    m_acceptor.Answer(reply, sizeof reply);
}

std::string CYmodemReceiver::Complete() const
{
    if (!m_headerTaken)
        return RESULT_NO_HEADER;
    const std::size_t received = m_acceptor.data().size();
    return m_header.size && received < *m_header.size ? RESULT_SHORT : RESULT_OK;
}

std::vector<std::uint8_t> CYmodemReceiver::File() const
{
    std::vector<std::uint8_t> file = m_acceptor.data();
    if (m_header.size && *m_header.size < file.size())
        file.resize(static_cast<std::size_t>(*m_header.size));
    return file;
}

}  // namespace box
