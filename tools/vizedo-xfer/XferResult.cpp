/*
 * Maps the worker's result codes and the tool's exit statuses onto each other and onto the words
 * and advice shown. kFailures links each failing result code with its exit status and window text;
 * kOtherEnds names statuses that no result code produces. ExitStatusForResult and ResultText go
 * code-first through FindFailure, while StatusWords goes status-first through both tables, so an
 * ending can be named from its status alone.
 */
#include "tools/vizedo-xfer/XferResult.h"

#include "protocol/Status.h"

#include <array>
#include <cstdio>

namespace {

// One row per failing result; success has no row because its text depends on the direction.
struct ResultRow {
    std::uint16_t code;
    int status;
    const char* text;
};

constexpr std::array<ResultRow, 4> kFailures = {{
    {RESULT_NO_HANDSHAKE, EXIT_XFER_NO_HANDSHAKE, "SetTop Power Off and On"},
    {RESULT_STOPPED, EXIT_XFER_STOPPED, "Stopped"},
    {RESULT_NO_DATA, EXIT_XFER_NO_DATA, "No Send Data"},
    {RESULT_MODEL_CHECK, EXIT_XFER_MODEL_CHECK, "Model Version Check"},
}};

struct StatusRow {
    int status;
    const char* words;
};

constexpr std::array<StatusRow, 5> kOtherEnds = {{
    {EXIT_XFER_NO_RESULT, "No result"},
    {EXIT_XFER_PORT, "Port not opened"},
    {EXIT_XFER_FILE, "File not opened"},
    {EXIT_XFER_LINE_LOST, "Line lost"},
    {EXIT_XFER_UNKNOWN_RESULT, "Unknown result"},
}};

// Linear search; nullptr for RESULT_SUCCESS and for any code outside the table.
const ResultRow* FindFailure(std::uint16_t code)
{
    for (const ResultRow& row : kFailures) {
        if (row.code == code)
            return &row;
    }
    return nullptr;
}

}  // namespace

int ExitStatusForResult(std::uint16_t code)
{
    if (code == RESULT_SUCCESS)
        return EXIT_XFER_SUCCESS;
    const ResultRow* row = FindFailure(code);
    return row != nullptr ? row->status : EXIT_XFER_UNKNOWN_RESULT;
}

const char* ResultText(std::uint16_t code, XferDirection direction)
{
    if (code == RESULT_SUCCESS)
        return direction == XferDirection::Download ? "Download Success!!" : "Upload Success";
    const ResultRow* row = FindFailure(code);
    return row != nullptr ? row->text : nullptr;
}

std::string ResultWords(std::uint16_t code, XferDirection direction)
{
    const char* text = ResultText(code, direction);
    if (text != nullptr)
        return text;
    char unknown[32];
    // Four hex digits, zero-padded: code 0x12 reads "Unknown result 0x0012", well within the 32
    // bytes.
    std::snprintf(unknown, sizeof unknown, "Unknown result 0x%04X", static_cast<unsigned>(code));
    return unknown;
}

std::string StatusWords(int status, XferDirection direction)
{
    // EXIT_XFER_NOT_NAMED shows the success words because the data arrived; only its file kept the
    // temporary name.
    if (status == EXIT_XFER_SUCCESS || status == EXIT_XFER_NOT_NAMED)
        return ResultText(RESULT_SUCCESS, direction);
    for (const ResultRow& row : kFailures) {
        if (row.status == status)
            return row.text;
    }
    for (const StatusRow& row : kOtherEnds) {
        if (row.status == status)
            return row.words;
    }
    return "Unknown result";
}

const char* StatusAdvice(int status)
{
    // Statuses such as EXIT_XFER_PORT or EXIT_XFER_FILE get nullptr because their own messages
    // already say what to do.
    switch (status) {
    case EXIT_XFER_NO_HANDSHAKE:
        return "the box did not answer the start: check its cable, then switch it off and on";
    case EXIT_XFER_NO_DATA:
        return "a block could not be delivered or received: check the cable and the line "
               "settings, then try again";
    case EXIT_XFER_MODEL_CHECK:
        return "the box refused the first block: the file does not suit this box's model";
    case EXIT_XFER_STOPPED:
        return "stopped before the end: nothing was kept as a success";
    case EXIT_XFER_NO_RESULT:
    case EXIT_XFER_UNKNOWN_RESULT:
        return "the transfer ended without a known result: try again";
    default:
        return nullptr;
    }
}
