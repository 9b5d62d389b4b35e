#include "tools/vizedo-box/BlockTransmitter.h"

#include "protocol/Blocks.h"
#include "tools/vizedo-box/BlockIo.h"
#include "tools/vizedo-box/LineBytes.h"
#include "tools/vizedo-box/ResultWords.h"

#include <algorithm>
#include <cstring>

namespace box {

namespace {

// The PC asks again within about 10 s when it misses a block; a bit more covers its pauses.
constexpr Millis REPLY_WAIT{12000};
constexpr unsigned MAX_SENDS = 10;

}  // namespace

const char* SendResultWord(SendOutcome outcome)
{
    // In the order of SendOutcome.
    static constexpr const char* WORDS[] = {RESULT_OK,      RESULT_PC_CANCELLED, RESULT_NO_REPLY,
                                            RESULT_REFUSED, RESULT_LINE_LOST,    RESULT_STOPPED};
    return WORDS[static_cast<int>(outcome)];
}

CBlockTransmitter::CBlockTransmitter(CBoxLine& line, CFaultPlan& faults,
                                     CTransferRecord& record)
    : m_line(line), m_faults(faults), m_record(record)
{
}

SendOutcome CBlockTransmitter::SendData(const std::vector<std::uint8_t>& data)
{
    const std::uint32_t size = static_cast<std::uint32_t>(data.size());
    std::uint8_t block[LONG_BLOCK];
    std::size_t offset = 0;
    for (std::uint32_t index = 1; index <= BlockCount(size); ++index) {
        const unsigned length = BlockLength(index, size);
        const std::size_t taken = std::min<std::size_t>(length, data.size() - offset);
        std::memcpy(block, data.data() + offset, taken);
        std::memset(block + taken, BLOCK_PAD, length - taken);
        offset += taken;
        const SendOutcome outcome = Send(index, block, length, true);
        if (outcome != SendOutcome::Acked)
            return outcome;
        m_record.CountBlock();
    }
    return SendOutcome::Acked;
}

SendOutcome CBlockTransmitter::Send(std::uint32_t index, const std::uint8_t* data,
                                    unsigned length, bool againOnNak)
{
    Reply reply = Reply::Again;
    for (unsigned sends = 0; sends < MAX_SENDS; ++sends) {
        if (sends > 0)
            m_record.CountRetry();
        if (!PrepareToSend())
            return SendOutcome::Cancelled;
        if (!WriteCrcBlock(m_line, index, data, length))
            return SendOutcome::LineLost;
        reply = AwaitReply(againOnNak);
        if (reply == Reply::Cancel)
            return SendOutcome::Cancelled;
        if (m_line.Stopping())
            return SendOutcome::Stopped;
        // Block 0 (a header or the closing block) is never subject to a lost ACK.
        if (reply == Reply::Ack && (index == 0 || !m_faults.LosesAckOf(index)))
            return SendOutcome::Acked;
    }
    return reply == Reply::Silence ? SendOutcome::NoReply : SendOutcome::Refused;
}

SendOutcome CBlockTransmitter::SendEndOfFile()
{
    for (unsigned sends = 0; sends < MAX_SENDS; ++sends) {
        if (!PrepareToSend())
            return SendOutcome::Cancelled;
        if (!WriteByte(m_line, EOT))
            return SendOutcome::LineLost;
        const Reply reply = AwaitReply(true);
        if (reply == Reply::Ack)
            return SendOutcome::Acked;
        if (reply == Reply::Cancel)
            return SendOutcome::Cancelled;
        if (m_line.Stopping())
            return SendOutcome::Stopped;
    }
    return SendOutcome::NoReply;
}

SendOutcome CBlockTransmitter::AwaitRequest()
{
    for (;;) {
        const int byte = m_line.ReadByte(REPLY_WAIT);
        if (byte == CAN)
            return SendOutcome::Cancelled;
        if (byte == CRC_REQUEST || byte == NO_BYTE)
            return SendOutcome::Acked;
    }
}

CBlockTransmitter::Reply CBlockTransmitter::AwaitReply(bool againOnNak)
{
    for (;;) {
        const int byte = m_line.ReadByte(REPLY_WAIT);
        if (byte == ACK)
            return Reply::Ack;
        if (byte == CAN)
            return Reply::Cancel;
        if (byte == CRC_REQUEST || (byte == NAK && againOnNak))
            return Reply::Again;
        if (byte == NO_BYTE)
            return Reply::Silence;
    }
}

// The PC answers a block only once it has it; whatever came before is stale by now (more
// start requests while the box waited, a NAK that crossed the block) and would be taken for
// the answer. A CAN among it is not stale: the PC stopped right after its last answer, and
// the box ends its side instead of sending on. False then.
bool CBlockTransmitter::PrepareToSend()
{
    if (m_faults.delayMs() > 0)
        m_line.Pause(Millis(m_faults.delayMs()));
    return !DiscardArrived(m_line);
}

}  // namespace box
