// The box receiving an X-Modem download. The PC sends no EOT: the image ends when no block
// follows within the quiet time, or at once when the PC asks for an upload with C (a C
// never comes from a PC that is still sending). An EOT from another sender ends it too.
#pragma once

#include "tools/vizedo-box/BlockAcceptor.h"
#include "tools/vizedo-box/BoxLine.h"

#include <string>

namespace box {

class CXmodemReceiver {
public:
    CXmodemReceiver(CBoxLine& line, CBlockAcceptor& acceptor, Millis quiet);

    // Takes block 1, whose start byte and numbers the caller read, then the blocks that
    // follow. Returns the result word for the report.
    std::string Run(std::uint8_t start, std::uint8_t number, bool numbersValid);

    // A byte that ended the image and is meant for the idle box (C), else NO_BYTE.
    int Leftover() const { return m_leftover; }

private:
    std::string Finish();

    CBoxLine& m_line;
    CBlockAcceptor& m_acceptor;
    Millis m_quiet;
    int m_leftover = NO_BYTE;
};

}  // namespace box
