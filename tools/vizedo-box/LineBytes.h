// Small conveniences over CBoxLine shared by the box's receivers and senders.
#pragma once

#include "tools/vizedo-box/BoxLine.h"

namespace box {

// Time the box gives each byte inside a block, and the pause that shows a block has ended.
constexpr Millis BYTE_WAIT{1000};
constexpr Millis SETTLE_WAIT{100};

bool WriteByte(CBoxLine& line, std::uint8_t byte);

// Reads `length` bytes, each within BYTE_WAIT; false when one is missing.
bool ReadBytes(CBoxLine& line, std::uint8_t* buffer, std::size_t length);

// Throws away what the PC sends until the line has been quiet for SETTLE_WAIT: the rest of a
// block that could not be used must not be taken for start bytes.
void DrainLine(CBoxLine& line);

// Throws away only what has already arrived; true when a CAN was among it.
bool DiscardArrived(CBoxLine& line);

}  // namespace box
