/*
 * Wraps the session's port and file calls in the byte-level steps the workers share: single-byte
 * reads and writes, a double CAN, whole frames, a two-byte CRC check, notifications to the main
 * window and checked file writes.
 */
#include "protocol/WorkerIo.h"

#include "protocol/Blocks.h"

int ReadByte(CTransferContext& session, unsigned polls)
{
    std::uint8_t byte = 0;
    return session.ReadTimed(&byte, 1, polls) == 1 ? byte : NO_BYTE;
}

void WriteByte(CTransferContext& session, std::uint8_t byte)
{
    session.WriteBlock(&byte, 1);
}

void WriteDoubleCancel(CTransferContext& session)
{
    WriteByte(session, CAN);
    WriteByte(session, CAN);
}

void WriteFrame(CTransferContext& session, std::uint8_t start, std::uint32_t number,
                const std::uint8_t* data, unsigned length, const std::uint8_t* check,
                unsigned checkLength)
{
    const std::uint8_t low = static_cast<std::uint8_t>(number & 0xFF);
    // Block 257 goes out as 0x01 then 0xFE: the low byte, then its complement to 255.
    const std::uint8_t numbers[2] = {low, static_cast<std::uint8_t>(255 - low)};
    WriteByte(session, start);
    session.WriteBlock(numbers, sizeof numbers);
    session.WriteBlock(data, length);
    session.WriteBlock(check, checkLength);
}

bool ReceiveCrc(CTransferContext& session, std::uint16_t crc, unsigned polls)
{
    // The CRC is expected high byte first, so 0x1234 must arrive as 0x12 then 0x34. Both reads
    // happen even when the first one fails.
    const int high = ReadByte(session, polls);
    const int low = ReadByte(session, polls);
    return high == (crc >> 8) && low == (crc & 0xFF);
}

void Notify(CTransferContext& session, UINT msg, WPARAM wParam, LPARAM lParam)
{
    platform::SendMessage(session.m_hNotifyWnd, msg, wParam, lParam);
}

bool WriteFileBytes(CTransferContext& session, const std::uint8_t* data, unsigned length)
{
    // A length of 0 succeeds without touching the file; otherwise success needs every byte to be
    // written.
    if (length == 0)
        return true;
    DWORD written = 0;
    return platform::WriteFile(session.m_hFile, data, length, &written) && written == length;
}
