// What the command line asks for, and the parser that reads it.
#pragma once

#include <optional>
#include <string>

enum class XferDirection { Download, Upload };

struct XferOptions {
    XferDirection direction = XferDirection::Download;
    int protocol = 0;                       // PROTOCOL_XMODEM or PROTOCOL_YMODEM
    std::optional<int> port;                // COM number 1..9
    std::string device;                     // device node used instead of a COM number
    std::optional<unsigned> baud;
    std::optional<unsigned> dataBits;       // 5..8
    std::optional<unsigned> parity;         // NOPARITY .. SPACEPARITY
    std::optional<unsigned> stopBits;       // ONESTOPBIT or TWOSTOPBITS
    std::optional<unsigned> startTimeout;   // seconds to wait for the box to start; none: until stopped
    std::string target;                     // file to send or receive into, or upload folder
};

enum class ParseOutcome { Run, Help, Error };

// Reads argv[1..argc). On Error, `error` says what is wrong in one line.
ParseOutcome ParseXferArguments(int argc, const char* const* argv, XferOptions* options,
                                std::string* error);
