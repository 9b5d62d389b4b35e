/*
 * Runs the download's data phase. SendFileBlocks walks blocks 1..BlockCount(size) and fills each
 * one from the session file through ReadFileBlock. It then hands each block to the worker's
 * CBlockSender, which puts the frame on the wire and waits for the answer. The run flag is checked
 * before each block, so a stop takes effect between blocks.
 */
#include "protocol/DownloadBlocks.h"

#include "protocol/Blocks.h"
#include "protocol/Messages.h"
#include "protocol/Status.h"
#include "protocol/WorkerIo.h"

#include "platform/Clock.h"

#include <algorithm>
#include <cstring>

namespace {

// Reads the next block's bytes (`left` file bytes remain) and pads the rest of the block.
bool ReadFileBlock(platform::HFILE file, std::uint8_t* buffer, unsigned length,
                   std::uint32_t left)
{
    const unsigned wanted = static_cast<unsigned>(std::min<std::uint32_t>(length, left));
    DWORD got = 0;
    const bool ok = platform::ReadFile(file, buffer, wanted, &got) && got == wanted;
    // The padding starts after the bytes asked for, so a short last block carries the file's bytes
    // followed by BLOCK_PAD.
    std::memset(buffer + wanted, BLOCK_PAD, length - wanted);
    return ok;
}

}  // namespace

std::uint16_t SendFileBlocks(CTransferContext& session, CBlockSender& sender,
                             std::uint32_t size, unsigned pauseMs)
{
    std::uint8_t buffer[LONG_BLOCK];
    const std::uint32_t count = BlockCount(size);
    std::uint32_t done = 0;
    for (std::uint32_t i = 1; i <= count; ++i) {
        if (session.m_bDownloading == 0)
            return RESULT_STOPPED;
        // A failure of block 1 is reported apart from failures of later blocks.
        const std::uint16_t failed = i == 1 ? RESULT_MODEL_CHECK : RESULT_NO_DATA;
        const unsigned length = BlockLength(i, size);
        // left is size - done. With 3000 bytes the last block starts at done 2944, reads 56 bytes
        // and pads the other 72.
        if (!ReadFileBlock(session.m_hFile, buffer, length, size - done)) {
            WriteDoubleCancel(session);
            return failed;
        }
        done += length;
        if (sender.SendFileBlock(i, length, buffer) != RESULT_SUCCESS)
            return failed;
        Notify(session, UM_SEND_PROGRESS, done, static_cast<LPARAM>(size));
        if (pauseMs > 0)
            platform::Sleep(pauseMs);
    }
    return RESULT_SUCCESS;
}
