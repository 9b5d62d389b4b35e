/*
 * Receives one block from the line, checks it, and answers it as a fault plan dictates. Take reads
 * the block numbers, and TakeNumbered reads the data and check bytes. AnswerBlock sorts the block
 * into new, repeat or out of sequence. Refuse and Accept update the transfer record and the
 * refused flag, and only new blocks grow m_data and advance m_expected. Every reply goes through
 * Answer, which first waits for any configured delay.
 */
#include "tools/vizedo-box/BlockAcceptor.h"

#include "protocol/Blocks.h"
#include "tools/vizedo-box/BlockIo.h"
#include "tools/vizedo-box/LineBytes.h"

namespace box {

CBlockAcceptor::CBlockAcceptor(CBoxLine& line, CFaultPlan& faults, CTransferRecord& record,
                               bool checksum)
    : m_line(line), m_faults(faults), m_record(record), m_checksum(checksum)
{
}

void CBlockAcceptor::Answer(std::uint8_t byte)
{
    Answer(&byte, 1);
}

void CBlockAcceptor::Answer(const std::uint8_t* bytes, std::size_t length)
{
    if (m_faults.delayMs() > 0)
        m_line.Pause(Millis(m_faults.delayMs()));
    m_line.Write(bytes, length);
}

BlockOutcome CBlockAcceptor::Take(std::uint8_t start)
{
    const BlockNumbers numbers = ReadNumbers(m_line);
    return TakeNumbered(start, numbers.number, numbers.valid);
}

BlockOutcome CBlockAcceptor::TakeNumbered(std::uint8_t start, std::uint8_t number,
                                          bool numbersValid)
{
    std::uint8_t data[LONG_BLOCK];
    const unsigned length = DataLength(start);
    if (!numbersValid || !ReadBlockData(m_line, data, length, m_checksum)) {
        // Discards what is left on the line before asking for the block again.
        DrainLine(m_line);
        return Refuse(NAK);
    }
    return AnswerBlock(number, data, length);
}

BlockOutcome CBlockAcceptor::AnswerBlock(std::uint8_t number, const std::uint8_t* data,
                                         unsigned length)
{
    // One-byte block numbers wrap: with m_expected 257 the expected number is 1, and a repeat is
    // 0. There is no repeat before block 2.
    const bool fresh = number == (m_expected & 0xFF);
    const bool repeat = m_expected > 1 && number == ((m_expected - 1) & 0xFF);
    if (!fresh && !repeat) {
        const std::uint8_t cancel[2] = {CAN, CAN};
        Answer(cancel, sizeof cancel);
        return BlockOutcome::OutOfSequence;
    }
    // The plan is keyed by the full, unwrapped count of the block being answered.
    switch (m_faults.AnswerFor(fresh ? m_expected : m_expected - 1)) {
    case BlockAnswer::Nak:
        return Refuse(NAK);
    case BlockAnswer::Cancel:
        return Refuse(CAN);
    case BlockAnswer::Stray:
        return Refuse(STRAY_REPLY);
    // Takes the block but sends no reply.
    case BlockAnswer::Silent:
        return Accept(fresh, data, length);
    case BlockAnswer::Ack:
        break;
    }
    const BlockOutcome outcome = Accept(fresh, data, length);
    Answer(ACK);
    return outcome;
}

BlockOutcome CBlockAcceptor::Refuse(std::uint8_t reply)
{
    Answer(reply);
    m_record.CountRetry();
    m_refused = true;
    return BlockOutcome::Refused;
}

BlockOutcome CBlockAcceptor::Accept(bool fresh, const std::uint8_t* data, unsigned length)
{
    m_refused = false;
    if (!fresh) {
        m_record.CountRetry();
        return BlockOutcome::Taken;
    }
    m_data.insert(m_data.end(), data, data + length);
    m_record.CountBlock();
    ++m_expected;
    return BlockOutcome::Taken;
}

}  // namespace box
