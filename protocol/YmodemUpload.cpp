// Y-Modem upload: the box announces name and size in block 0 and sends the data blocks; the
// PC asks with C, checks CRC-16 byte by byte and keeps exactly the announced bytes.
#include "protocol/Blocks.h"
#include "protocol/Crc16.h"
#include "protocol/HeaderFieldReader.h"
#include "protocol/Messages.h"
#include "protocol/Status.h"
#include "protocol/UploadName.h"
#include "protocol/WorkerEnd.h"
#include "protocol/WorkerIo.h"
#include "protocol/Workers.h"

#include <algorithm>

namespace {

constexpr unsigned BYTE_POLLS = 10000;
constexpr unsigned HEADER_NUMBER_POLLS = 500;
constexpr unsigned START_READS = 60;
constexpr unsigned BLOCK_RETRIES = 60;
constexpr unsigned DATA_BUFFER = 1056;

class CYmodemUpload {
public:
    explicit CYmodemUpload(CTransferContext& session) : m_session(session) {}

    void Run();

private:
    bool Transfer();
    bool Report(bool whole);
    bool ReceiveFile(std::uint8_t* data, std::uint32_t size);
    std::uint16_t ReceiveHeaderBlock(CHeaderFieldReader& header);
    bool ReceiveHeaderField(unsigned length, CHeaderFieldReader& header);
    std::uint16_t ReceiveDataBlock(std::uint8_t* data, unsigned& len);
    int WaitDataStart(unsigned retries);
    bool ReceiveDataField(std::uint8_t* data, unsigned len);
    std::uint16_t ReceiveEndOfFile();
    void ReceiveClosingBlock();
    void Refuse();
    void ExpectBody(int start);
    bool Running() const { return m_session.m_bUploading != 0; }

    CTransferContext& m_session;
    unsigned m_count = 0;            // data blocks accepted so far
    std::uint8_t m_expected = 1;     // number of the next data block
};

void CYmodemUpload::Run()
{
    const bool whole = Transfer();
    EndWorker(m_session, TransferDirection::Upload);
    Notify(m_session, UM_UPLOAD_SAVED, whole ? RESULT_SUCCESS : RESULT_STOPPED);
}

// True when the file arrived whole and RESULT_SUCCESS was reported.
bool CYmodemUpload::Transfer()
{
    std::uint8_t data[DATA_BUFFER] = {};
    CHeaderFieldReader header;
    if (ReceiveHeaderBlock(header) != RESULT_SUCCESS) {
        Notify(m_session, UM_TRANSFER_RESULT, RESULT_STOPPED);
        return false;
    }
    MakeSafeUploadName(header.Name(), m_session.m_szRecvName, PATH_FIELD);
    Notify(m_session, UM_UPLOAD_FILENAME);
    const bool whole = Running() && ReceiveFile(data, header.Size());
    return Report(whole);
}

bool CYmodemUpload::Report(bool whole)
{
    if (Running()) {
        Notify(m_session, UM_TRANSFER_RESULT, whole ? RESULT_SUCCESS : RESULT_NO_DATA);
        if (Running())
            return whole;
    }
    Notify(m_session, UM_TRANSFER_RESULT, RESULT_STOPPED);
    return false;
}

// Data blocks up to the box's EOT and the end exchange. True only when at least `size`
// bytes arrived: a box that ends early has not delivered the file it announced.
bool CYmodemUpload::ReceiveFile(std::uint8_t* data, std::uint32_t size)
{
    std::uint32_t written = 0;
    for (;;) {
        unsigned len = 0;
        const std::uint16_t status = ReceiveDataBlock(data, len);
        if (status == STATUS_END_OF_FILE) {
            Notify(m_session, UM_WAIT_NOTICE);
            return ReceiveEndOfFile() == RESULT_SUCCESS && written >= size;
        }
        if (status != RESULT_SUCCESS || written > size)
            return false;
        const unsigned kept = static_cast<unsigned>(std::min<std::uint32_t>(len, size - written));
        if (!WriteFileBytes(m_session, data, kept)) {
            WriteDoubleCancel(m_session);
            return false;
        }
        written += len;
        Notify(m_session, UM_RECEIVE_PROGRESS, written, static_cast<LPARAM>(size));
        if (!Running())
            return false;
    }
}

// Asks with C until a header arrives whole; STATUS_STOPPED once the run flag is cleared.
std::uint16_t CYmodemUpload::ReceiveHeaderBlock(CHeaderFieldReader& header)
{
    while (Running()) {
        m_session.PurgePort();
        WriteByte(m_session, CRC_REQUEST);
        const int start = ReadByte(m_session, BYTE_POLLS);
        if (start == NO_BYTE)
            continue;
        if (start != SOH && start != STX) {
            Refuse();
            continue;
        }
        ExpectBody(start);
        const int number = ReadByte(m_session, HEADER_NUMBER_POLLS);
        const int complement = ReadByte(m_session, HEADER_NUMBER_POLLS);
        if (number != 0x00 || complement != 0xFF) {
            Refuse();
            continue;
        }
        header = CHeaderFieldReader();
        // An over-long name or size text is refused like a damaged header.
        if (!ReceiveHeaderField(start == STX ? LONG_BLOCK : SHORT_BLOCK, header) ||
            !header.Valid()) {
            WriteByte(m_session, NAK);
            continue;
        }
        WriteByte(m_session, ACK);
        WriteByte(m_session, CRC_REQUEST);
        return RESULT_SUCCESS;
    }
    return STATUS_STOPPED;
}

// The data field and its CRC; false when a byte is missing or the CRC differs.
bool CYmodemUpload::ReceiveHeaderField(unsigned length, CHeaderFieldReader& header)
{
    std::uint16_t crc = 0;
    for (unsigned n = 0; n < length; ++n) {
        const int byte = ReadByte(m_session, BYTE_POLLS);
        if (byte == NO_BYTE)
            return false;
        crc = Crc16Update(static_cast<std::uint8_t>(byte), crc);
        header.Take(static_cast<std::uint8_t>(byte));
    }
    return ReceiveCrc(m_session, crc, BYTE_POLLS);
}

std::uint16_t CYmodemUpload::ReceiveDataBlock(std::uint8_t* data, unsigned& len)
{
    len = 0;
    unsigned retries = 0;
    if (!Running())
        return STATUS_STOPPED;
    for (;;) {
        const int start = WaitDataStart(retries);
        if (start == EOT)
            return STATUS_END_OF_FILE;
        if (start == NO_BYTE) {
            WriteByte(m_session, CAN);
            return RESULT_NO_DATA;
        }
        len = start == STX ? LONG_BLOCK : SHORT_BLOCK;
        ExpectBody(start);
        const int number = ReadByte(m_session, BYTE_POLLS);
        const int complement = ReadByte(m_session, BYTE_POLLS);
        // A repeat of the previous block is fatal here too: only the expected one is taken.
        if (retries >= BLOCK_RETRIES || number != m_expected || complement != 255 - m_expected) {
            WriteDoubleCancel(m_session);
            return RESULT_NO_DATA;
        }
        if (ReceiveDataField(data, len)) {
            WriteByte(m_session, ACK);
            ++m_count;
            ++m_expected;
            return RESULT_SUCCESS;
        }
        Refuse();
        ++retries;
        if (!Running())
            return STATUS_STOPPED;
    }
}

// SOH, STX or EOT within 60 reads, else NO_BYTE. After a refused copy of the block, every
// miss asks again: NAK once a block was accepted, C before that.
int CYmodemUpload::WaitDataStart(unsigned retries)
{
    for (unsigned reads = 0; reads < START_READS; ++reads) {
        const int start = ReadByte(m_session, BYTE_POLLS);
        if (start == SOH || start == STX || start == EOT)
            return start;
        if (retries > 0) {
            m_session.PurgePort();
            WriteByte(m_session, m_count > 0 ? NAK : CRC_REQUEST);
        }
    }
    return NO_BYTE;
}

bool CYmodemUpload::ReceiveDataField(std::uint8_t* data, unsigned len)
{
    std::uint16_t crc = 0;
    for (unsigned k = 0; k < len; ++k) {
        const int byte = ReadByte(m_session, BYTE_POLLS);
        if (byte == NO_BYTE)
            return false;
        data[k] = static_cast<std::uint8_t>(byte);
        crc = Crc16Update(data[k], crc);
    }
    return ReceiveCrc(m_session, crc, BYTE_POLLS);
}

// Called after the box's first EOT: NAK it, acknowledge the second, take the closing block.
std::uint16_t CYmodemUpload::ReceiveEndOfFile()
{
    if (!Running())
        return STATUS_STOPPED;
    for (;;) {
        WriteByte(m_session, NAK);
        if (ReadByte(m_session, BYTE_POLLS) == EOT)
            break;
        Refuse();
        if (!Running())
            return STATUS_STOPPED;
    }
    WriteByte(m_session, ACK);
    WriteByte(m_session, CRC_REQUEST);
    ReceiveClosingBlock();
    return RESULT_SUCCESS;
}

// Once the second EOT is acknowledged the file is complete; the closing block is only read
// and acknowledged when it arrives intact.
void CYmodemUpload::ReceiveClosingBlock()
{
    if (ReadByte(m_session, BYTE_POLLS) != SOH)
        return;
    ExpectBody(SOH);
    const int number = ReadByte(m_session, BYTE_POLLS);
    const int complement = ReadByte(m_session, BYTE_POLLS);
    if (number != 0x00 || complement != 0xFF)
        return;
    std::uint16_t crc = 0;
    for (unsigned n = 0; n < SHORT_BLOCK; ++n) {
        const int byte = ReadByte(m_session, BYTE_POLLS);
        if (byte == NO_BYTE)
            WriteDoubleCancel(m_session);
        else
            crc = Crc16Update(static_cast<std::uint8_t>(byte), crc);
    }
    if (ReceiveCrc(m_session, crc, BYTE_POLLS))
        WriteByte(m_session, ACK);
}

// The block's number, complement, data and CRC follow its start byte in one burst.
void CYmodemUpload::ExpectBody(int start)
{
    const unsigned length = start == STX ? LONG_BLOCK : SHORT_BLOCK;
    m_session.ExpectBurst(2 + length + 2);
}

// Empties both queues and asks for the block again.
void CYmodemUpload::Refuse()
{
    ++m_session.m_nRetries;
    m_session.PurgePort();
    WriteByte(m_session, NAK);
}

}  // namespace

unsigned YmodemUploadWorker(void* session)
{
    CYmodemUpload(*static_cast<CTransferContext*>(session)).Run();
    return 0;
}
