// Why a serial port could not be opened, or stopped working, in words a user can act on. The
// callers keep their 0/1 results; this is kept beside them for the message a user reads.
#pragma once

#include <string>

namespace platform {

enum class PortFailureKind {
    None,               // no failure
    NoPortChosen,       // the COM number names no device
    NoDevice,           // the node is missing, or nothing answers behind it
    PermissionDenied,   // the user may not open the node
    Busy,               // another program holds the port (lock file, flock or exclusive mode)
    NotATty,            // the path is not a serial device
    Refused,            // the device refused the line settings
    Lost,               // the open device went away (hang-up, I/O error, node removed)
    Other,              // any other system error
};

struct PortFailure {
    PortFailureKind kind = PortFailureKind::None;
    int error = 0;              // errno behind it; 0 when none
    std::string device;         // the path that was opened
    std::string detail;         // Refused: the settings; Lost: how it went
    // PermissionDenied:
    std::string group;          // the device's group, empty when unknown
    bool inGroupNow = false;    // this process has the group (the mode keeps it out)
    bool inGroupLater = false;  // the account has the group, but this session started before
    // Busy:
    int holderPid = 0;          // 0 when unknown
    std::string holderName;     // its command name when /proc shows it
    std::string lockFile;       // the lock file naming the holder, when that was the reason
};

// The failure behind errno `error` from opening `device`, with the group or the holder
// looked up from the system where that helps the user.
PortFailure DescribeOpenError(const std::string& device, int error);

// Whether an open failing with `error` means that no device is there (the probes' "absent").
bool IsAbsentDeviceError(int error);

// One line: what went wrong, e.g. "held by another program (minicom, pid 812)".
std::string PortFailureReason(const PortFailure& failure);

// One line: what the user can do about it; empty when there is nothing to suggest.
std::string PortFailureRemedy(const PortFailure& failure);

}  // namespace platform
