// Lock files in the convention that other serial programs on Linux follow (minicom, picocom,
// Qt's serial port): before opening /dev/X they look for "LCK..X" in the lock folder, which
// holds the owner's pid, and while they use the port they keep their own. Some take no flock
// at all, so these files are the only way to stay out of each other's way.
#pragma once

#include <string>

namespace platform {

// $VIZEDO_LOCK_DIR when set (tests), else /var/lock.
std::string SerialLockDir();

// The lock file for a device path: "LCK.." and the device's name below /dev with '/' made
// '_' ("/dev/ttyUSB0" gives "LCK..ttyUSB0", "/dev/pts/3" gives "LCK..pts_3"), or the last
// part of a path outside /dev. Links are followed first, so that every name of one device
// (dosdevices/com3, /dev/serial/by-id/...) leads to one lock. Empty when there is no name.
std::string SerialLockPath(const std::string& device);

enum class LockOutcome {
    Taken,      // the file now names this process
    Held,       // a live process holds the port
    NotTaken,   // the lock folder cannot be written: go on without a lock file
};

// Honours an existing lock (a stale one, whose process is gone, is removed) and then writes
// this process's own: the pid as ten characters, right-aligned, and a line break. `holder`
// receives the holder's pid when Held (0 when the file could not be read in time).
LockOutcome TakeSerialLock(const std::string& lockPath, int* holder);

// Removes the lock file when it still names this process.
void ReleaseSerialLock(const std::string& lockPath);

}  // namespace platform
