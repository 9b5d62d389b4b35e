// The few ways a worker touches its port, its file and its window, shared by all four.
#pragma once

#include "protocol/TransferContext.h"

#include <cstdint>

// What ReadByte gives when no byte came in time: it matches no control byte, block number,
// complement or CRC byte, so a time-out is never mistaken for an answer.
constexpr int NO_BYTE = -1;

// One byte within `polls` looks at the input queue, or NO_BYTE.
int ReadByte(CTransferContext& session, unsigned polls);

// A write the port refuses shows up to the worker as a missing answer, so the written count
// is not looked at here.
void WriteByte(CTransferContext& session, std::uint8_t byte);

// Two CAN bytes: the peer abandons the transfer.
void WriteDoubleCancel(CTransferContext& session);

// A block in four writes: start byte; number and its complement; data; check bytes.
void WriteFrame(CTransferContext& session, std::uint8_t start, std::uint32_t number,
                const std::uint8_t* data, unsigned length, const std::uint8_t* check,
                unsigned checkLength);

// Reads the two CRC bytes that follow a block, high byte first, and compares them with `crc`.
bool ReceiveCrc(CTransferContext& session, std::uint16_t crc, unsigned polls);

// Sends a message to the session's window and waits until it is handled.
void Notify(CTransferContext& session, UINT msg, WPARAM wParam = 0, LPARAM lParam = 0);

// Writes all `length` bytes to the transfer file; false when any of them could not be written.
bool WriteFileBytes(CTransferContext& session, const std::uint8_t* data, unsigned length);
