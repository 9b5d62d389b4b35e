// Another program that holds a port: "sleep", started with a device as its standard input
// (so it has the device open, as minicom would) or /dev/null. Killed and reaped at the end.
#pragma once

#include <string>
#include <sys/types.h>
#include <vector>

class Sleeper {
public:
    explicit Sleeper(const std::string& input = "/dev/null");
    // Runs `argv` (a program and its arguments, found on PATH) instead of a bare sleep.
    explicit Sleeper(const std::vector<std::string>& argv, const std::string& input = "/dev/null");
    ~Sleeper();
    Sleeper(const Sleeper&) = delete;
    Sleeper& operator=(const Sleeper&) = delete;

    pid_t pid() const { return m_pid; }

private:
    pid_t m_pid = -1;
};

// The pid of a process that has ended and been reaped.
pid_t DeadPid();

// "%10d\n": the lock file form that serial programs write.
std::string LockText(pid_t pid);
