#include "tools/vizedo-xfer/XferResult.h"

#include "protocol/Status.h"

#include <array>

namespace {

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
