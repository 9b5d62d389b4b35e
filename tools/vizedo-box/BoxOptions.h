// What the box is asked to be, and the parser of its command line.
#pragma once

#include "tools/vizedo-box/BoxFaults.h"

#include <cstdint>
#include <string>

namespace box {

enum class UploadProtocol { Xmodem, Ymodem };

struct BoxOptions {
    std::string link;                 // --link PATH
    int com = 0;                      // --com N: dosdevices/comN in the config dir; 0 none
    int boxes = 1;                    // --boxes N: a bench of N boxes, each its own pty
    std::string store;                // --store DIR; empty keeps nothing
    std::string sendFile;             // --send FILE; empty sends the sample
    std::uint32_t sampleSize = 10000;
    UploadProtocol sendProtocol = UploadProtocol::Ymodem;
    bool checksum = false;            // offer NAK (8-bit checksum) instead of C
    unsigned quietMs = 3000;          // X-Modem download: silence that ends the image
    unsigned offerMs = 1000;          // idle: how often C (or NAK) is offered
    unsigned baud = 0;                // hold each byte for its 8N1 line time; 0 paces nothing
    BoxFaults faults;
};

// The highest COM number a bench of boxes may reach (vizedo-xfer's --ports goes as far).
constexpr int BOX_COM_MAX = 99;
constexpr int BOX_BENCH_MAX = 64;

enum class BoxParse { Run, Help, Error };

// Reads argv[1..argc). On Error, `error` says what is wrong in one line.
BoxParse ParseBoxArguments(int argc, const char* const* argv, BoxOptions* options,
                           std::string* error);

}  // namespace box
