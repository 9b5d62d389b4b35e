// The lock files this process holds, known to a signal handler too: a crash (SIGSEGV,
// SIGABRT, ...) or a termination signal whose default action would end the process removes
// them before it ends, so that other programs do not meet a lock of a dead process. Handlers
// are installed only over the default action: a program that handles a signal itself ends
// through its own clean-up.
#pragma once

#include <string>

namespace platform {

// Installs the handlers on first use. A path longer than the system's limit, or more locks
// than there are slots, still works, but is left for the next opener's stale-lock check.
void RegisterHeldLock(const std::string& path);
void UnregisterHeldLock(const std::string& path);
bool IsHeldLock(const std::string& path);

}  // namespace platform
