// What the command line asks for, and the parser that reads it.
#pragma once

#include <optional>
#include <string>
#include <vector>

enum class XferDirection { Download, Upload };

// Highest COM number a port list may name (the window offers 1..9; a bench links more).
constexpr int PORT_LIST_MAX = 99;

struct XferOptions {
    XferDirection direction = XferDirection::Download;
    int protocol = 0;                       // PROTOCOL_XMODEM or PROTOCOL_YMODEM
    std::optional<int> port;                // the one COM number of a single-port run
    std::string device;                     // the one device node of a single-port run
    std::vector<int> ports;                 // every COM number given (--port, --ports)
    std::vector<std::string> devices;       // every --device, in the order given
    std::optional<unsigned> baud;
    std::optional<unsigned> dataBits;       // 5..8
    std::optional<unsigned> parity;         // NOPARITY .. SPACEPARITY
    std::optional<unsigned> stopBits;       // ONESTOPBIT or TWOSTOPBITS
    std::string report;                     // --report FILE: JSON Lines, one per transfer
    bool repeat = false;                    // go on with the next box after each result
    std::optional<unsigned> count;          // --count N: boxes per port in repeat mode
    std::optional<unsigned> startTimeout;   // seconds to wait for the box to start; none: until stopped
    std::string target;                     // file to send or receive into, or upload folder
};

enum class ParseOutcome { Run, Help, Error };

// Reads argv[1..argc). On Error, `error` says what is wrong in one line.
ParseOutcome ParseXferArguments(int argc, const char* const* argv, XferOptions* options,
                                std::string* error);
