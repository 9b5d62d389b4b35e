// Y-Modem download: the PC announces name and size in block 0, sends the data blocks with
// CRC-16 and closes with the EOT exchange and an empty block 0.
#include "protocol/Blocks.h"
#include "protocol/Crc16.h"
#include "protocol/DownloadBlocks.h"
#include "protocol/HeaderField.h"
#include "protocol/Messages.h"
#include "protocol/Status.h"
#include "protocol/WorkerEnd.h"
#include "protocol/WorkerIo.h"
#include "protocol/Workers.h"

namespace {

constexpr unsigned REPLY_POLLS = 10000;
constexpr unsigned HEADER_REPLY_POLLS = 500;
constexpr unsigned STRAY_LIMIT = 1000;
constexpr unsigned SEND_ATTEMPTS = 59;

class CYmodemDownload final : private CBlockSender {
public:
    explicit CYmodemDownload(CTransferContext& session) : m_session(session) {}

    void Run();

private:
    std::uint16_t Transfer();
    std::uint16_t SendHeaderBlock(const std::uint8_t* field);
    std::uint16_t AwaitHeaderRequest(bool refusalAsks, unsigned& stray);
    std::uint16_t SendDataBlock(std::uint32_t number, unsigned length, const std::uint8_t* data);
    std::uint16_t SendFileBlock(std::uint32_t number, unsigned length,
                                const std::uint8_t* data) override
    {
        return SendDataBlock(number, length, data);
    }
    std::uint16_t SendEndOfFile();
    void WriteBlockZero(const std::uint8_t* field);
    bool Running() const { return m_session.m_bDownloading != 0; }

    CTransferContext& m_session;
};

void CYmodemDownload::Run()
{
    const std::uint16_t result = Transfer();
    // An EOT exchange abandoned by Cancel reports nothing.
    if (result != STATUS_STOPPED)
        Notify(m_session, UM_TRANSFER_RESULT, result);
    EndWorker(m_session, TransferDirection::Download);
}

std::uint16_t CYmodemDownload::Transfer()
{
    const std::uint32_t size = platform::GetFileSize(m_session.m_hFile);
    std::uint8_t field[SHORT_BLOCK];
    BuildHeaderField(m_session.m_szSendPath, size, field);
    if (SendHeaderBlock(field) != RESULT_SUCCESS)
        return Running() ? RESULT_NO_HANDSHAKE : RESULT_STOPPED;
    const std::uint16_t blocks = SendFileBlocks(m_session, *this, size, 0);
    if (blocks != RESULT_SUCCESS)
        return blocks;
    Notify(m_session, UM_WAIT_NOTICE);
    return SendEndOfFile();
}

// Sends the header once the box asks for it, and again until the box acknowledges it: a
// header damaged on the line never told the box the file's name and size, so data sent after
// it could be kept under another name, or not cut to the file's size, while the transfer
// reports success. The C that follows the ACK is read and not examined.
std::uint16_t CYmodemDownload::SendHeaderBlock(const std::uint8_t* field)
{
    if (!Running())
        return STATUS_STOPPED;
    unsigned stray = 0;
    int reply = NO_BYTE;
    for (unsigned sends = 0; sends < SEND_ATTEMPTS; ++sends) {
        // A refusal (NAK) or a new request (C) asks for the header at once; after anything
        // else the box's next request is awaited.
        if (reply != NAK && reply != CRC_REQUEST) {
            const std::uint16_t asked = AwaitHeaderRequest(sends > 0, stray);
            if (asked != RESULT_SUCCESS)
                return asked;
        }
        WriteBlockZero(field);
        reply = ReadByte(m_session, HEADER_REPLY_POLLS);
        if (reply == ACK) {
            ReadByte(m_session, HEADER_REPLY_POLLS);
            return RESULT_SUCCESS;
        }
        if (!Running())
            return STATUS_STOPPED;
    }
    return RESULT_NO_DATA;
}

// Waits for the box's C; once a header went out, a NAK (its refusal) asks for it too. Other
// bytes count as strays, NAK never does.
std::uint16_t CYmodemDownload::AwaitHeaderRequest(bool refusalAsks, unsigned& stray)
{
    for (;;) {
        const int reply = ReadByte(m_session, REPLY_POLLS);
        if (reply == CRC_REQUEST || (refusalAsks && reply == NAK))
            return RESULT_SUCCESS;
        if (reply != NAK)
            ++stray;
        if (stray >= STRAY_LIMIT)
            return RESULT_NO_DATA;
        if (!Running())
            return STATUS_STOPPED;
    }
}

std::uint16_t CYmodemDownload::SendDataBlock(std::uint32_t number, unsigned length,
                                             const std::uint8_t* data)
{
    const std::uint8_t start = length == LONG_BLOCK ? STX : SOH;
    std::uint16_t crc = 0;
    for (unsigned k = 0; k < length; ++k)
        crc = Crc16Update(data[k], crc);
    const std::uint8_t check[2] = {static_cast<std::uint8_t>(crc >> 8),
                                   static_cast<std::uint8_t>(crc & 0xFF)};
    for (unsigned attempt = 1; attempt <= SEND_ATTEMPTS; ++attempt) {
        if (!Running())
            return STATUS_STOPPED;
        if (attempt > 1)
            ++m_session.m_nRetries;
        WriteFrame(m_session, start, number, data, length, check, sizeof check);
        const int reply = ReadByte(m_session, REPLY_POLLS);
        if (reply == ACK)
            return RESULT_SUCCESS;
        if (reply != NAK) {
            m_session.PurgePort();
            WriteByte(m_session, NAK);
        }
    }
    WriteDoubleCancel(m_session);
    return COMM_TIMEOUT;
}

// Cycles until the closing block is acknowledged or the run flag is cleared.
std::uint16_t CYmodemDownload::SendEndOfFile()
{
    if (!Running())
        return STATUS_STOPPED;
    const std::uint8_t empty[SHORT_BLOCK] = {};
    for (;;) {
        WriteByte(m_session, EOT);
        ReadByte(m_session, REPLY_POLLS);   // the receiver's NAK, not examined
        WriteByte(m_session, EOT);
        const int first = ReadByte(m_session, REPLY_POLLS);
        const int second = ReadByte(m_session, REPLY_POLLS);
        if (first == ACK && second == CRC_REQUEST) {
            WriteBlockZero(empty);
            if (ReadByte(m_session, REPLY_POLLS) == ACK)
                return RESULT_SUCCESS;
            m_session.PurgePort();
        }
        WriteByte(m_session, NAK);
        if (!Running())
            return STATUS_STOPPED;
    }
}

// Block 0 goes out one byte per write, its CRC folded in as it goes.
void CYmodemDownload::WriteBlockZero(const std::uint8_t* field)
{
    WriteByte(m_session, SOH);
    WriteByte(m_session, 0x00);
    WriteByte(m_session, 0xFF);
    std::uint16_t crc = 0;
    for (unsigned k = 0; k < SHORT_BLOCK; ++k) {
        WriteByte(m_session, field[k]);
        crc = Crc16Update(field[k], crc);
    }
    WriteByte(m_session, static_cast<std::uint8_t>(crc >> 8));
    WriteByte(m_session, static_cast<std::uint8_t>(crc & 0xFF));
}

}  // namespace

unsigned YmodemDownloadWorker(void* session)
{
    CYmodemDownload(*static_cast<CTransferContext*>(session)).Run();
    return 0;
}
