// The data-block loop both download workers share: cut the file into blocks, hand each to
// the worker's block step, report progress.
#pragma once

#include "protocol/TransferContext.h"

#include <cstdint>

// A download worker's step that puts one data block on the wire and waits for its answer.
class CBlockSender {
public:
    // RESULT_SUCCESS when the box accepted the block, any other status when it did not.
    virtual std::uint16_t SendFileBlock(std::uint32_t number, unsigned length,
                                        const std::uint8_t* data) = 0;

protected:
    ~CBlockSender() = default;
};

// Sends blocks 1..BlockCount(size) of the session's file, reporting UM_SEND_PROGRESS after
// each accepted block and pausing `pauseMs` after it. Returns RESULT_SUCCESS when every block
// was accepted, RESULT_STOPPED when the run flag was found cleared before a block, else
// RESULT_MODEL_CHECK when block 1 failed and RESULT_NO_DATA when a later block failed. A block
// the file cannot deliver in full fails too, after two CAN to the box, so that the box never
// receives data other than the file's.
std::uint16_t SendFileBlocks(CTransferContext& session, CBlockSender& sender,
                             std::uint32_t size, unsigned pauseMs);
