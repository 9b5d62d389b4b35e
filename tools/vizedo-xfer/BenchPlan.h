// The ports a run names, each with the file or folder of its own transfer. Several ports make
// a bench: uploads then go to names of their own per port (X-Modem: FILE gains "-PORT" before
// ".bin"; Y-Modem: a sub-folder of FOLDER named after the port).
#pragma once

#include "tools/vizedo-xfer/XferOptions.h"
#include "tools/vizedo-xfer/XferPort.h"

#include <string>
#include <vector>

// COM numbers under which a bench opens the devices named by --device, each its own; far
// above any COM number a user may give.
constexpr int DEVICE_NUMBER_BASE = 1000;

// The one port of a run that names at most one: its COM number or device, else Serial.ini's.
XferPort SinglePort(const XferOptions& options);

// The device a COM number leads to, its links followed ("/dev/ttyUSB0" rather than
// "dosdevices/com3"), or the path as it stands when it leads nowhere.
std::string ComPortDevice(int number);

enum class PlanOutcome { Ready, BadArguments, BadFolder };

// Fills `ports`; otherwise `error` says what is wrong: the same device named twice (two ports
// cannot carry one box), two devices whose uploads would share a name, or a port's upload
// folder that cannot be made.
PlanOutcome PlanPorts(const XferOptions& options, std::vector<XferPort>* ports,
                      std::string* error);
