// Line settings through termios2 (TCGETS2/TCSETS2 with BOTHER), so that any baud rate works,
// 14400 included. Kept apart because <asm/termbits.h> and <termios.h> clash in one file.
#pragma once

#include "platform/SerialDevice.h"

namespace platform {

// Raw mode, CLOCAL|CREAD, no flow control, and `settings`. Reads the device back and restores
// its previous state when it did not take the baud rate.
bool ApplyLineSettings(int fd, const LineSettings& settings);

}  // namespace platform
