#include "tools/vizedo-box/BoxServer.h"

#include "protocol/Blocks.h"
#include "protocol/UploadName.h"
#include "tools/vizedo-box/BlockAcceptor.h"
#include "tools/vizedo-box/BlockIo.h"
#include "tools/vizedo-box/BlockTransmitter.h"
#include "tools/vizedo-box/ImageLength.h"
#include "tools/vizedo-box/LineBytes.h"
#include "tools/vizedo-box/ResultWords.h"
#include "tools/vizedo-box/XmodemReceiver.h"
#include "tools/vizedo-box/XmodemSender.h"
#include "tools/vizedo-box/YmodemReceiver.h"
#include "tools/vizedo-box/YmodemSender.h"


namespace box {

namespace {

// The PC sends a block again about 10 s after a missing answer; a Y-Modem download that
// stays silent three times as long has ended without its end exchange.
constexpr Millis BLOCK_WAIT{30000};
constexpr Millis MUTE_STEP{100};
constexpr std::size_t NAME_FIELD = 256;

}  // namespace

CBoxServer::CBoxServer(CBoxLine& line, const BoxOptions& options, const UploadSource& source,
                       const CBoxStore& store, std::FILE* out, std::string prefix)
    : m_line(line),
      m_options(options),
      m_source(source),
      m_store(store),
      m_out(out),
      m_prefix(std::move(prefix))
{
}

void CBoxServer::Serve()
{
    m_nextOffer = Clock::now();
    while (!m_line.Stopping()) {
        const int byte = m_pending != NO_BYTE ? m_pending : Listen();
        m_pending = NO_BYTE;
        if (byte == CRC_REQUEST)
            SendUpload();
        else if (byte == SOH || byte == STX)
            ReceiveDownload(static_cast<std::uint8_t>(byte));
        else
            continue;
        m_offered = false;
        m_nextOffer = Clock::now() + Millis(m_options.offerMs);
    }
}

// The next byte from the PC, offering C (or NAK) whenever the offer period has passed.
int CBoxServer::Listen()
{
    if (m_options.faults.mute) {
        m_line.ReadByte(MUTE_STEP);
        return NO_BYTE;
    }
    if (Clock::now() >= m_nextOffer)
        Offer();
    return m_line.ReadByte(std::chrono::ceil<Millis>(m_nextOffer - Clock::now()));
}

// An older offer the PC has not read is taken back first, so that at most one waits for it
// when the PC opens the port and starts a transfer.
void CBoxServer::Offer()
{
    WithdrawOffer();
    WriteByte(m_line, m_options.checksum ? NAK : CRC_REQUEST);
    m_offered = true;
    m_nextOffer = Clock::now() + Millis(m_options.offerMs);
}

// Only an offer is taken back: the last answer of a transfer stays for a PC slow to read it.
void CBoxServer::WithdrawOffer()
{
    if (m_offered)
        m_line.Withdraw();
    m_offered = false;
}

void CBoxServer::ReceiveDownload(std::uint8_t start)
{
    const BlockNumbers numbers = ReadNumbers(m_line);
    if (numbers.valid && numbers.number == 0)
        ReceiveYmodem(start);
    else if (numbers.valid && numbers.number == 1)
        ReceiveXmodem(start, numbers.number);
    else
        DrainLine(m_line);   // the tail of a transfer already given up
}

void CBoxServer::ReceiveXmodem(std::uint8_t start, std::uint8_t number)
{
    CTransferRecord record("xmodem", "download", Clock::now());
    record.SetName("xmodem-" + std::to_string(m_transfers + 1) + ".bin");
    CFaultPlan faults(m_options.faults);
    CBlockAcceptor acceptor(m_line, faults, record, m_options.checksum);
    CXmodemReceiver receiver(m_line, acceptor, Millis(m_options.quietMs));
    const std::string result = receiver.Run(start, number, true);
    m_pending = receiver.Leftover();
    std::vector<std::uint8_t> image = acceptor.data();
    image.resize(ImageLength(image));
    if (result == RESULT_OK)
        Keep(record.name(), image);
    Report(record, result, image);
}

void CBoxServer::ReceiveYmodem(std::uint8_t start)
{
    CTransferRecord record("ymodem", "download", Clock::now());
    CFaultPlan faults(m_options.faults);
    CBlockAcceptor acceptor(m_line, faults, record, false);
    CYmodemReceiver receiver(m_line, acceptor, BLOCK_WAIT);
    const std::string result = receiver.Run(start);
    // The box keeps files only inside its store, whatever name the PC announced.
    char name[NAME_FIELD];
    MakeSafeUploadName(receiver.header().name.c_str(), name, sizeof name);
    record.SetName(name);
    const std::vector<std::uint8_t> file = receiver.File();
    if (result == RESULT_OK)
        Keep(record.name(), file);
    Report(record, result, file);
}

void CBoxServer::SendUpload()
{
    // An offer the PC has not read would be taken for the first byte of the upload.
    WithdrawOffer();
    const bool ymodem = m_options.sendProtocol == UploadProtocol::Ymodem;
    CTransferRecord record(ymodem ? "ymodem" : "xmodem", "upload", Clock::now());
    record.SetName(m_options.faults.headerName.value_or(m_source.name));
    CFaultPlan faults(m_options.faults);
    CBlockTransmitter transmitter(m_line, faults, record);
    SendOutcome outcome = SendOutcome::Acked;
    if (ymodem)
        outcome = CYmodemSender(transmitter)
                      .Run(record.name(), m_source.data.size() + m_options.faults.announceExtra,
                           m_source.data);
    else
        outcome = CXmodemSender(transmitter).Run(m_source.data);
    Report(record, SendResultWord(outcome), m_source.data);
}

void CBoxServer::Keep(const std::string& name, const std::vector<std::uint8_t>& data)
{
    std::string error;
    if (!m_store.Keep(name, data, &error))
        std::fprintf(stderr, "vizedo-box: %s\n", error.c_str());
}

void CBoxServer::Report(CTransferRecord& record, const std::string& result,
                        const std::vector<std::uint8_t>& data)
{
    ++m_transfers;
    const std::string line = record.Line(result, data, Clock::now());
    std::fprintf(m_out, "%s%s\n", m_prefix.c_str(), line.c_str());
    std::fflush(m_out);
}

}  // namespace box
