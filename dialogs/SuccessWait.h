// How long the box needs after a firmware download before its display reads "good", by the
// size of the file that was sent.
#pragma once

#include "platform/WinTypes.h"

// Seconds to count for a file of `size` bytes (the low 32 bits of its size).
int SuccessWaitSeconds(DWORD size);
