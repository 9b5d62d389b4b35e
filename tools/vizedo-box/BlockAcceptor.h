// The data-block half of a receiving box, shared by X-Modem and Y-Modem downloads: reads a
// block after its start byte, checks it, answers it (as the fault plan says) and keeps the
// data of every new block in order. A copy of the block taken last is answered again but
// not kept; any other number abandons the transfer.
#pragma once

#include "tools/vizedo-box/BoxLine.h"
#include "tools/vizedo-box/FaultPlan.h"
#include "tools/vizedo-box/TransferRecord.h"

#include <cstdint>
#include <vector>

namespace box {

enum class BlockOutcome {
    Taken,           // new or repeated, answered or (lost ACK) silently taken
    Refused,         // damaged, or refused on purpose
    OutOfSequence,   // neither the expected block nor a repeat: two CAN sent
};

class CBlockAcceptor {
public:
    CBlockAcceptor(CBoxLine& line, CFaultPlan& faults, CTransferRecord& record, bool checksum);

    // A block whose start byte has just arrived.
    BlockOutcome Take(std::uint8_t start);
    // A block whose start byte and numbers have already been read.
    BlockOutcome TakeNumbered(std::uint8_t start, std::uint8_t number, bool numbersValid);

    // Writes an answer after the delay the faults ask for.
    void Answer(std::uint8_t byte);
    void Answer(const std::uint8_t* bytes, std::size_t length);

    const std::vector<std::uint8_t>& data() const { return m_data; }
    bool Started() const { return m_expected > 1; }
    // The last block that arrived was refused and no copy of it was taken since: the PC
    // gave up on it if nothing follows.
    bool Abandoned() const { return m_refused; }

private:
    BlockOutcome Refuse(std::uint8_t reply);
    BlockOutcome Accept(bool fresh, const std::uint8_t* data, unsigned length);
    BlockOutcome AnswerBlock(std::uint8_t number, const std::uint8_t* data, unsigned length);

    CBoxLine& m_line;
    CFaultPlan& m_faults;
    CTransferRecord& m_record;
    bool m_checksum;
    std::uint32_t m_expected = 1;
    bool m_refused = false;
    std::vector<std::uint8_t> m_data;
};

}  // namespace box
