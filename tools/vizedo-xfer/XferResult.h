// Exit statuses of vizedo-xfer and the words shown for each transfer result.
#pragma once

#include "tools/vizedo-xfer/XferOptions.h"

#include <cstdint>
#include <string>

enum XferExitStatus : int {
    EXIT_XFER_SUCCESS = 0,
    EXIT_XFER_NO_RESULT = 1,        // the transfer ended without reporting a result
    EXIT_XFER_USAGE = 2,            // bad arguments
    EXIT_XFER_PORT = 3,             // the port could not be opened or configured
    EXIT_XFER_FILE = 4,             // the file could not be opened or created
    EXIT_XFER_NOT_NAMED = 5,        // upload received but kept under its temporary name
    EXIT_XFER_SETUP = 6,            // the tool could not prepare itself (signal handling)
    EXIT_XFER_LINE_LOST = 7,        // the port went away during the transfer
    EXIT_XFER_NO_HANDSHAKE = 10,    // RESULT_NO_HANDSHAKE
    EXIT_XFER_STOPPED = 11,         // RESULT_STOPPED: Ctrl-C, SIGTERM, SIGHUP
    EXIT_XFER_NO_DATA = 12,         // RESULT_NO_DATA
    EXIT_XFER_MODEL_CHECK = 13,     // RESULT_MODEL_CHECK
    EXIT_XFER_UNKNOWN_RESULT = 14,  // a result code outside the table
};

// The exit status for a result code of UM_TRANSFER_RESULT.
int ExitStatusForResult(std::uint16_t code);

// The text the main window shows for a result; "Stopped" for RESULT_STOPPED, which the window
// takes silently, and nullptr for a code outside the table.
const char* ResultText(std::uint16_t code, XferDirection direction);

// ResultText, or "Unknown result 0x8A00" for a code outside the table.
std::string ResultWords(std::uint16_t code, XferDirection direction);

// What ended a transfer with this exit status, for a status that no result code gives (the
// port, the file, the line): "Port not opened", "Line lost", ...; ResultText's words for the
// statuses of results.
std::string StatusWords(int status, XferDirection direction);

// What to do after a transfer ended with this status, for the statuses whose own messages do
// not say it already; nullptr for the others.
const char* StatusAdvice(int status);
