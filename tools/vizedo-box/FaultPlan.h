// Decides, block by block, where the chosen misbehaviour applies. One plan serves one
// transfer: it counts the copies of each block it has been asked about.
#pragma once

#include "tools/vizedo-box/BoxFaults.h"

#include <cstdint>
#include <map>

namespace box {

// How the box answers a received data block.
enum class BlockAnswer { Ack, Nak, Cancel, Stray, Silent };

class CFaultPlan {
public:
    explicit CFaultPlan(const BoxFaults& faults) : m_faults(faults) {}

    // The answer to this arrival of data block `index` (1-based); every call counts one copy.
    // Without a fault that applies it is Ack; Silent means taken but not answered.
    BlockAnswer AnswerFor(std::uint32_t index);

    // Whether the PC's acknowledgement of block `index` is to be ignored this time, so that
    // the block goes out again; every call counts one acknowledgement.
    bool LosesAckOf(std::uint32_t index);

    unsigned delayMs() const { return m_faults.delayMs; }

private:
    static bool Applies(const BlockFault& fault, std::uint32_t index, unsigned copy);

    const BoxFaults& m_faults;
    std::map<std::uint32_t, unsigned> m_arrivals;
    std::map<std::uint32_t, unsigned> m_acks;
};

}  // namespace box
