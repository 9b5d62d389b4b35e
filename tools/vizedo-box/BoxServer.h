// The box between and around transfers: it offers C (or NAK) as an idle receiver does, and
// tells from the PC's next move what it wants. A block in answer starts a download (block 0
// Y-Modem, block 1 X-Modem); a C of the PC's own asks for an upload. One transfer follows
// another until the box is told to stop; each ends with its report line.
#pragma once

#include "tools/vizedo-box/BoxLine.h"
#include "tools/vizedo-box/BoxOptions.h"
#include "tools/vizedo-box/BoxStore.h"
#include "tools/vizedo-box/TransferRecord.h"
#include "tools/vizedo-box/UploadSource.h"

#include <cstdio>

namespace box {

class CBoxServer {
public:
    // Each report line starts with `prefix` (a box of a bench names itself).
    CBoxServer(CBoxLine& line, const BoxOptions& options, const UploadSource& source,
               const CBoxStore& store, std::FILE* out, std::string prefix = "");

    // Serves transfers until the line says the box is stopping.
    void Serve();

private:
    using Clock = CTransferRecord::Clock;

    int Listen();
    void Offer();
    void WithdrawOffer();
    void ReceiveDownload(std::uint8_t start);
    void ReceiveXmodem(std::uint8_t start, std::uint8_t number);
    void ReceiveYmodem(std::uint8_t start);
    void SendUpload();
    void Keep(const std::string& name, const std::vector<std::uint8_t>& data);
    void Report(CTransferRecord& record, const std::string& result,
                const std::vector<std::uint8_t>& data);

    CBoxLine& m_line;
    const BoxOptions& m_options;
    const UploadSource& m_source;
    const CBoxStore& m_store;
    std::FILE* m_out;
    std::string m_prefix;
    unsigned m_transfers = 0;
    int m_pending = NO_BYTE;   // a byte that ended a transfer and starts the next
    Clock::time_point m_nextOffer{};
    bool m_offered = false;    // the last byte written was an offer
};

}  // namespace box
