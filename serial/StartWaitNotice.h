// What a transfer waits for before the box starts it, said to the user: the port, its device
// and what to do. The window shows it as the notice line's tooltip, vizedo-xfer on stderr.
#pragma once

#include <string>

// "Waiting for the box on COM1 (/dev/ttyS0) to ask for FILE: switch the box off and on;
// <stop> stops" for a download of FILE; "... to start sending: ..." for an upload.
std::string StartWaitNotice(int port, bool download, const std::string& file, const char* stop);
// The same for a port called `portName` (a bench may call a port after its device).
std::string StartWaitNotice(const std::string& portName, const std::string& device, bool download,
                            const std::string& file, const char* stop);
