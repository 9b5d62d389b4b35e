// X-Modem upload: the box sends, the PC receives with CRC-16 into the chosen file.
#include "protocol/Blocks.h"
#include "protocol/Crc16.h"
#include "protocol/Messages.h"
#include "protocol/Status.h"
#include "protocol/WorkerEnd.h"
#include "protocol/WorkerIo.h"
#include "protocol/Workers.h"

#include "platform/Clock.h"

#include <algorithm>

namespace {

constexpr unsigned START_RESENDS = 60;   // the start request goes out at most 61 times
constexpr unsigned START_PAUSE_MS = 5;
constexpr unsigned START_POLLS = 500;
constexpr unsigned RECEIVE_PASSES = 60;
constexpr unsigned PASS_PAUSE_MS = 10;
constexpr unsigned BLOCK_POLLS = 10000;
constexpr std::uint16_t END_MARK_EOT = 4;
constexpr unsigned TOTAL_OFFSET = 12;    // block 1 announces the byte count at bytes 12..15
constexpr unsigned DATA_BUFFER = 1056;

std::uint32_t LittleEndian32(const std::uint8_t* bytes)
{
    return static_cast<std::uint32_t>(bytes[0]) | static_cast<std::uint32_t>(bytes[1]) << 8 |
           static_cast<std::uint32_t>(bytes[2]) << 16 | static_cast<std::uint32_t>(bytes[3]) << 24;
}

class CXmodemUpload {
public:
    explicit CXmodemUpload(CTransferContext& session) : m_session(session) {}

    void Run();

private:
    int RequestStart(std::uint8_t request);
    std::uint16_t ReceiveFile(std::uint8_t* data);
    std::uint16_t ReceiveBlock(std::uint32_t number, unsigned& len, std::uint8_t* data,
                               std::uint16_t& endMark);
    int NextStartByte();
    unsigned StartPolls() const;
    void NoteShortEnd();
    bool ShortEndWaitOver() const;
    bool ReceiveBlockBody(unsigned len, std::uint8_t* data, std::uint8_t& blockNumber);
    std::uint16_t AnswerBlock(std::uint32_t number, std::uint8_t blockNumber);
    bool Running() const { return m_session.m_bUploading != 0; }

    CTransferContext& m_session;
    int m_pendingStart = NO_BYTE;   // the box's answer to the start request, not yet used
    bool m_shortEnd = false;        // an EOT came before the announced total ...
    platform::TimePoint m_shortEndAt{};   // ... at this moment, and no block since
};

void CXmodemUpload::Run()
{
    std::uint8_t data[DATA_BUFFER] = {};
    m_pendingStart = RequestStart(CRC_REQUEST);
    if (Running()) {
        const std::uint16_t result = ReceiveFile(data);
        if (result != RESULT_STOPPED)
            Notify(m_session, UM_TRANSFER_RESULT, result);
    }
    // Whatever was reported, a transfer that ends stopped also says so.
    if (!Running())
        Notify(m_session, UM_TRANSFER_RESULT, RESULT_STOPPED);
    EndWorker(m_session, TransferDirection::Upload);
}

// The box's first byte, or 0 when it never answered.
int CXmodemUpload::RequestStart(std::uint8_t request)
{
    int reply = NO_BYTE;
    // A stopped worker no longer asks the box to start.
    for (unsigned sends = 0; reply == NO_BYTE && sends <= START_RESENDS && Running(); ++sends) {
        WriteByte(m_session, request);
        platform::Sleep(START_PAUSE_MS);
        reply = ReadByte(m_session, START_POLLS);
    }
    return reply == NO_BYTE ? 0 : reply;
}

// RESULT_SUCCESS after an EOT with at least the announced bytes written, RESULT_STOPPED when
// the run flag was found cleared, RESULT_NO_DATA when a block could not be received or stored.
// An EOT before the announced total is acknowledged but ends nothing: it may be a damaged
// start byte, and the box then sends the block again. A box that has really ended sends
// nothing more, and one block's wait without a further block ends the transfer.
std::uint16_t CXmodemUpload::ReceiveFile(std::uint8_t* data)
{
    std::uint32_t number = 1;
    std::uint32_t written = 0;
    std::uint32_t total = 0;
    for (;;) {
        unsigned len = 0;
        std::uint16_t endMark = 0;
        const std::uint16_t status = ReceiveBlock(number, len, data, endMark);
        if (status == STATUS_REPEATED_BLOCK) {
            if (!Running())
                return RESULT_STOPPED;
            continue;
        }
        if (status != RESULT_SUCCESS) {
            if (Running() && ShortEndWaitOver())
                Notify(m_session, UM_UPLOAD_SHORT, written, static_cast<LPARAM>(total));
            return RESULT_NO_DATA;
        }
        // Only a block that arrived announces the total; an EOT leaves the buffer as it was.
        if (number == 1 && len > 0)
            total = LittleEndian32(data + TOTAL_OFFSET);
        if (endMark == END_MARK_EOT && written >= total)
            return RESULT_SUCCESS;
        if (endMark == END_MARK_EOT) {
            NoteShortEnd();
            continue;
        }
        m_shortEnd = false;
        if (!WriteFileBytes(m_session, data, len)) {
            WriteByte(m_session, CAN);
            return RESULT_NO_DATA;
        }
        written += len;
        ++number;
        Notify(m_session, UM_RECEIVE_PROGRESS, written, static_cast<LPARAM>(total));
        if (!Running())
            return RESULT_STOPPED;
    }
}

std::uint16_t CXmodemUpload::ReceiveBlock(std::uint32_t number, unsigned& len,
                                          std::uint8_t* data, std::uint16_t& endMark)
{
    for (unsigned pass = 0; pass < RECEIVE_PASSES; ++pass) {
        platform::Sleep(PASS_PAUSE_MS);
        if (!Running() || ShortEndWaitOver())
            break;
        // Whatever is still queued is the rest of a damaged copy or noise: left there, each
        // byte would end a pass of its own and draw another NAK, or be read as part of the
        // copy the NAK asks for.
        if (pass > 0) {
            ++m_session.m_nRetries;
            m_session.PurgePort();
            WriteByte(m_session, NAK);
        }
        const int start = NextStartByte();
        if (start == EOT) {
            WriteByte(m_session, ACK);
            len = 0;
            endMark = END_MARK_EOT;
            return RESULT_SUCCESS;
        }
        if (start == CAN || start == ESC)
            return STATUS_PEER_CANCEL;
        if (start != SOH && start != STX)
            continue;
        len = start == STX ? LONG_BLOCK : SHORT_BLOCK;
        std::uint8_t blockNumber = 0;
        if (ReceiveBlockBody(len, data, blockNumber))
            return AnswerBlock(number, blockNumber);
    }
    WriteByte(m_session, CAN);
    return RESULT_NO_DATA;
}

// The first pass of block 1 starts with the byte that answered the start request.
int CXmodemUpload::NextStartByte()
{
    const int pending = m_pendingStart;
    m_pendingStart = NO_BYTE;
    return pending != NO_BYTE ? pending : ReadByte(m_session, StartPolls());
}

// A block's wait, or after an early EOT what is left of the one wait for a further block.
unsigned CXmodemUpload::StartPolls() const
{
    if (!m_shortEnd)
        return BLOCK_POLLS;
    return BLOCK_POLLS - std::min(BLOCK_POLLS, platform::MillisecondsSince(m_shortEndAt));
}

// A repeated EOT (the box missed our ACK) does not extend the wait.
void CXmodemUpload::NoteShortEnd()
{
    if (m_shortEnd)
        return;
    m_shortEnd = true;
    m_shortEndAt = platform::Now();
}

bool CXmodemUpload::ShortEndWaitOver() const
{
    return m_shortEnd && platform::MillisecondsSince(m_shortEndAt) >= BLOCK_POLLS;
}

// Number and complement, data and CRC of a block whose start byte has arrived.
bool CXmodemUpload::ReceiveBlockBody(unsigned len, std::uint8_t* data,
                                     std::uint8_t& blockNumber)
{
    std::uint8_t numbers[2];
    if (m_session.ReadTimed(numbers, 2, BLOCK_POLLS) != 2 || numbers[1] != 255 - numbers[0])
        return false;
    if (m_session.ReadTimed(data, len, BLOCK_POLLS) != len)
        return false;
    // Both check bytes within one wait; a lone byte stays queued for the next pass.
    std::uint8_t check[2];
    if (m_session.ReadTimed(check, 2, BLOCK_POLLS) != 2)
        return false;
    const std::uint16_t crc = Crc16Block(data, static_cast<std::uint16_t>(len));
    if (check[0] != crc >> 8 || check[1] != (crc & 0xFF))
        return false;
    blockNumber = numbers[0];
    return true;
}

// The expected block is taken; the previous one again means the box missed our ACK. Any other
// number means blocks were lost, which no later block can repair.
std::uint16_t CXmodemUpload::AnswerBlock(std::uint32_t number, std::uint8_t blockNumber)
{
    const std::uint8_t expected = static_cast<std::uint8_t>(number & 0xFF);
    if (blockNumber == expected || blockNumber == static_cast<std::uint8_t>(expected - 1)) {
        WriteByte(m_session, ACK);
        return blockNumber == expected ? RESULT_SUCCESS : STATUS_REPEATED_BLOCK;
    }
    WriteByte(m_session, CAN);
    return RESULT_NO_DATA;
}

}  // namespace

unsigned XmodemUploadWorker(void* session)
{
    CXmodemUpload(*static_cast<CTransferContext*>(session)).Run();
    return 0;
}
