// X-Modem download: the PC sends the file, the box receives.
#include "protocol/Blocks.h"
#include "protocol/Crc16.h"
#include "protocol/DownloadBlocks.h"
#include "protocol/Messages.h"
#include "protocol/Status.h"
#include "protocol/WorkerEnd.h"
#include "protocol/WorkerIo.h"
#include "protocol/Workers.h"

namespace {

constexpr unsigned START_TRIES = 50;
constexpr unsigned START_POLLS = 20000;
constexpr unsigned SEND_ATTEMPTS = 60;
constexpr unsigned REPLY_POLLS = 100000;
constexpr unsigned BLOCK_PAUSE_MS = 10;

// Plugs into SendFileBlocks as its CBlockSender; the mode picked in the handshake sets the check
// bytes of every block that follows.
class CXmodemDownload final : private CBlockSender {
public:
    explicit CXmodemDownload(CTransferContext& session) : m_session(session) {}

    void Run();

private:
    std::uint16_t WaitStartRequest();
    std::uint16_t SendBlock(std::uint32_t number, unsigned length, const std::uint8_t* data);
    std::uint16_t SendFileBlock(std::uint32_t number, unsigned length,
                                const std::uint8_t* data) override
    {
        return SendBlock(number, length, data);
    }
    unsigned MakeCheck(const std::uint8_t* data, unsigned length, std::uint8_t* check) const;
    bool Running() const { return m_session.m_bDownloading != 0; }

    CTransferContext& m_session;
    bool m_checksumMode = false;
};

void CXmodemDownload::Run()
{
    const std::uint32_t size = platform::GetFileSize(m_session.m_hFile);
    std::uint16_t result = RESULT_SUCCESS;
    // WaitStartRequest must run before SendFileBlocks, since it sets m_checksumMode, which
    // MakeCheck reads for every block; a failed handshake with the run flag cleared reports
    // RESULT_STOPPED instead of no handshake.
    if (WaitStartRequest() != RESULT_SUCCESS)
        result = Running() ? RESULT_NO_HANDSHAKE : RESULT_STOPPED;
    else
        result = SendFileBlocks(m_session, *this, size, BLOCK_PAUSE_MS);
    Notify(m_session, UM_TRANSFER_RESULT, result);
    EndWorker(m_session, TransferDirection::Download);
}

// The box opens with C (CRC-16) or NAK (8-bit checksum); anything else uses up a try.
std::uint16_t CXmodemDownload::WaitStartRequest()
{
    // Up to 50 tries of 20000 polls each; bytes other than C or NAK are dropped and use up a try.
    for (unsigned tries = 0; tries < START_TRIES; ++tries) {
        const int request = ReadByte(m_session, START_POLLS);
        if (request == CRC_REQUEST || request == NAK) {
            // NAK selects the 1-byte checksum for the whole transfer; C selects the 2-byte CRC.
            m_checksumMode = request == NAK;
            return RESULT_SUCCESS;
        }
    }
    return RESULT_NO_HANDSHAKE;
}

std::uint16_t CXmodemDownload::SendBlock(std::uint32_t number, unsigned length,
                                         const std::uint8_t* data)
{
    // Any length other than LONG_BLOCK is framed with SOH.
    const std::uint8_t start = length == LONG_BLOCK ? STX : SOH;
    std::uint8_t check[2];
    // The check is computed once and reused on every resend of this block.
    const unsigned checkLength = MakeCheck(data, length, check);
    for (unsigned attempt = 1; attempt <= SEND_ATTEMPTS; ++attempt) {
        if (!Running())
            return COMM_TIMEOUT;
        // The first send is not a retry, so one block adds at most 59 to m_nRetries.
        if (attempt > 1)
            ++m_session.m_nRetries;
        WriteFrame(m_session, start, number, data, length, check, checkLength);
        const int reply = ReadByte(m_session, REPLY_POLLS);
        if (reply == ACK)
            return RESULT_SUCCESS;
        if (reply == CAN || reply == ESC)
            return STATUS_PEER_CANCEL;
        // Only NAK or silence leads to a resend; any other byte ends the block at once.
        if (reply != NAK && reply != NO_BYTE)
            return STATUS_BAD_REPLY;
    }
    // Reached after 60 sends that each drew a NAK or no answer.
    return COMM_TIMEOUT;
}

unsigned CXmodemDownload::MakeCheck(const std::uint8_t* data, unsigned length,
                                    std::uint8_t* check) const
{
    if (m_checksumMode) {
        check[0] = Checksum8(data, length);
        return 1;
    }
    const std::uint16_t crc = Crc16Block(data, static_cast<std::uint16_t>(length));
    // High byte first: a CRC of 0x1A2B goes out as 0x1A, then 0x2B.
    check[0] = static_cast<std::uint8_t>(crc >> 8);
    check[1] = static_cast<std::uint8_t>(crc & 0xFF);
    return 2;
}

}  // namespace

unsigned XmodemDownloadWorker(void* session)
{
    // The temporary object lives until Run returns, and Run ends the worker itself; the thread
    // result is always 0.
    CXmodemDownload(*static_cast<CTransferContext*>(session)).Run();
    return 0;
}
