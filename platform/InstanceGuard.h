// Lets one copy of the window program run per user: the first copy holds an advisory lock on
// a file, and the lock dies with its process, so a crashed copy never blocks the next start.
#pragma once

#include <string>

namespace platform {

enum class InstanceState {
    First,          // this copy holds the lock
    AnotherRuns,    // a running copy holds it
    Unguarded,      // no lock file could be made; the copy runs without a guard
};

class InstanceGuard {
public:
    InstanceGuard() = default;
    ~InstanceGuard();
    InstanceGuard(const InstanceGuard&) = delete;
    InstanceGuard& operator=(const InstanceGuard&) = delete;

    // Takes the lock named `name` in $XDG_RUNTIME_DIR, else in the config dir.
    InstanceState Acquire(const std::string& name);
    // Why the lock file could not be made, after Unguarded.
    const std::string& Failure() const { return m_failure; }
    // The folder that holds the lock (once Acquire ran): the place for what belongs with it.
    const std::string& Folder() const { return m_folder; }

private:
    int m_fd = -1;
    std::string m_folder;
    std::string m_failure;
};

}  // namespace platform
