// The sending half of the box, shared by X-Modem and Y-Modem uploads: puts a block on the
// line and sends it again until the PC acknowledges it, as the fault plan allows.
#pragma once

#include "tools/vizedo-box/BoxLine.h"
#include "tools/vizedo-box/FaultPlan.h"
#include "tools/vizedo-box/TransferRecord.h"

#include <cstdint>
#include <vector>

namespace box {

enum class SendOutcome { Acked, Cancelled, NoReply, Refused, LineLost, Stopped };

// The result word of the report for an outcome.
const char* SendResultWord(SendOutcome outcome);

class CBlockTransmitter {
public:
    CBlockTransmitter(CBoxLine& line, CFaultPlan& faults, CTransferRecord& record);

    // Data blocks 1..N of `data`: 1024 bytes while whole kilobytes remain, then 128, the last
    // one filled up with BLOCK_PAD.
    SendOutcome SendData(const std::vector<std::uint8_t>& data);

    // Block `index` (its low 8 bits on the wire) until it is acknowledged. A NAK asks for it
    // again when `againOnNak`; a C always does. After a NAK without that, the PC clears its
    // input and asks with C, so a copy sent at once would be lost.
    SendOutcome Send(std::uint32_t index, const std::uint8_t* data, unsigned length,
                     bool againOnNak);

    // EOT until the PC acknowledges it; a NAK (the Y-Modem receiver's answer to the first)
    // or silence sends it again.
    SendOutcome SendEndOfFile();

    // Waits for the PC's C that follows its ACK of a Y-Modem block 0 or of the last EOT;
    // Cancelled when the PC sends CAN instead, else Acked (a missing C is not fatal).
    SendOutcome AwaitRequest();

private:
    enum class Reply { Ack, Again, Cancel, Silence };

    Reply AwaitReply(bool againOnNak);
    bool PrepareToSend();

    CBoxLine& m_line;
    CFaultPlan& m_faults;
    CTransferRecord& m_record;
};

}  // namespace box
