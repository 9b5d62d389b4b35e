// Where the tool's stored files live and which device node a COM number names.
#pragma once

#include <string>

namespace platform {

// $VIZEDO_HOME, else $XDG_CONFIG_HOME/vizedo, else ~/.config/vizedo. Created on demand.
std::string ConfigDir();

// A bare file name placed in the config dir; a name with a '/' is used as it stands.
std::string ConfigFilePath(const std::string& name);

// A device named for this process only (the command-line tool's --device), taking precedence
// over the config dir's links; an empty path removes it.
void SetComDeviceOverride(int n, const std::string& path);

// Where the link for COMn lives: "dosdevices/comN" in the config dir; empty for n <= 0 or
// when no config dir is known.
std::string ComLinkPath(int n);

// The override when set, else "dosdevices/comN" in the config dir when that link exists,
// else /dev/ttyS<n-1>; empty for n <= 0.
std::string ComDevicePath(int n);

}  // namespace platform
