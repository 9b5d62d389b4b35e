/*
 * Decides for each block arrival or acknowledgement whether a fault applies, counting copies per
 * block number. Faults are tried in a fixed order, and the first that matches decides.
 */
#include "tools/vizedo-box/FaultPlan.h"

namespace box {

bool CFaultPlan::Applies(const BlockFault& fault, std::uint32_t index, unsigned copy)
{
    return fault.block != 0 && fault.block == index && copy <= fault.copies;
}

BlockAnswer CFaultPlan::AnswerFor(std::uint32_t index)
{
    // With nak {3, 2}, the first two arrivals of block 3 get Nak and the third gets Ack.
    const unsigned copy = ++m_arrivals[index];
    if (Applies(m_faults.nak, index, copy))
        return BlockAnswer::Nak;
    if (Applies(m_faults.cancel, index, copy))
        return BlockAnswer::Cancel;
    if (Applies(m_faults.stray, index, copy))
        return BlockAnswer::Stray;
    if (Applies(m_faults.loseAck, index, copy))
        return BlockAnswer::Silent;
    return BlockAnswer::Ack;
}

bool CFaultPlan::LosesAckOf(std::uint32_t index)
{
    // Counted apart from arrivals, so uploads and downloads keep separate copy numbers.
    return Applies(m_faults.loseAck, index, ++m_acks[index]);
}

}  // namespace box
