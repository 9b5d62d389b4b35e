// The end sequence every worker runs on every way out.
#pragma once

#include "protocol/TransferContext.h"

enum class TransferDirection { Download, Upload };

// A worker that was stopped makes sure the box has been told (CancelBoxTransfer). Then it
// closes the transfer file, sends the direction's progress message with (0, 0), tests and
// clears the run flag under the lock, closes the worker's own handle when it ended by itself,
// and restarts the receive thread.
void EndWorker(CTransferContext& session, TransferDirection direction);
