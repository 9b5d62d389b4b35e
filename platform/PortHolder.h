// Who holds a device: the processes behind lock files and open descriptors, as /proc shows
// them (what `fuser` reports).
#pragma once

#include <string>

namespace platform {

// True while process `pid` exists and is not a zombie (a zombie holds no descriptor). A
// process of another user counts as alive although it cannot be signalled.
bool ProcessAlive(int pid);

// The command name of process `pid` ("minicom"), empty when /proc does not tell.
std::string ProcessName(int pid);

// A process other than this one with `device` open, else this process when only it has it
// open, else 0. Processes whose descriptors may not be read are not seen.
int FindDeviceHolder(const std::string& device);

}  // namespace platform
