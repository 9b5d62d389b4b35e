// The box receiving a Y-Modem download, in the exchange the PC's sender expects: the header
// (block 0) is answered with ACK and C, data blocks with ACK (or NAK), the first EOT with
// NAK, the second with ACK and C, and the closing block 0 with ACK. Data blocks are refused
// with NAK until a header has arrived whole.
#pragma once

#include "tools/vizedo-box/BlockAcceptor.h"
#include "tools/vizedo-box/BoxLine.h"
#include "tools/vizedo-box/YmodemHeader.h"

#include <string>
#include <vector>

namespace box {

class CYmodemReceiver {
public:
    CYmodemReceiver(CBoxLine& line, CBlockAcceptor& acceptor, Millis blockWait);

    // Takes the header, whose start byte and numbers the caller read, then everything up to
    // the closing block. Returns the result word for the report.
    std::string Run(std::uint8_t start);

    // What the header announced; an empty name when no header arrived whole.
    const YmodemHeader& header() const { return m_header; }
    // The data received, cut to the announced size when it holds that many bytes.
    std::vector<std::uint8_t> File() const;

private:
    bool TakeHeader(std::uint8_t start);
    bool TakeBlockZero(std::uint8_t start);
    void TakeEndOfFile();
    std::string Complete() const;

    CBoxLine& m_line;
    CBlockAcceptor& m_acceptor;
    Millis m_blockWait;
    YmodemHeader m_header;
    bool m_headerTaken = false;   // a header arrived whole and was acknowledged
    bool m_ended = false;   // the second EOT was acknowledged
    unsigned m_eots = 0;    // EOTs in the current end exchange
};

}  // namespace box
