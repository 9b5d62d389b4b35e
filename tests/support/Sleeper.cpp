/*
 * Starts a helper process with posix_spawnp, with a given path opened as its standard input and in
 * a process group of its own. On destruction it kills that whole group and reaps the leader.
 * DeadPid uses the same spawn to get the pid of a process that has already been reaped, and
 * LockText formats a pid the way lock files hold it.
 */
#include "tests/support/Sleeper.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

extern char** environ;

namespace {

pid_t Spawn(const std::vector<std::string>& argv, const std::string& input)
{
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // O_RDWR leaves the child holding the device open, and O_NOCTTY keeps it from becoming the
    // child's controlling terminal.
    posix_spawn_file_actions_addopen(&actions, 0, input.c_str(), O_RDWR | O_NOCTTY, 0);
    std::vector<std::string> args = argv;
    std::vector<char*> pointers;
    for (std::string& arg : args)
        pointers.push_back(arg.data());
    pointers.push_back(nullptr);
    // A group of its own, so that whatever it starts ends with it.
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    // Group 0 means the child's own pid, so the group id equals the pid returned.
    posix_spawnattr_setpgroup(&attr, 0);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETPGROUP);
    pid_t pid = -1;
    const int rc = posix_spawnp(&pid, pointers[0], &actions, &attr, pointers.data(), environ);
    posix_spawnattr_destroy(&attr);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) {
        ADD_FAILURE() << "cannot start " << argv[0] << ": " << rc;
        return -1;
    }
    return pid;
}

}  // namespace

Sleeper::Sleeper(const std::string& input) : Sleeper(std::vector<std::string>{"sleep", "120"}, input) {}

Sleeper::Sleeper(const std::vector<std::string>& argv, const std::string& input)
    : m_pid(Spawn(argv, input))
{
}

Sleeper::~Sleeper()
{
    if (m_pid <= 0)
        return;
    // A negative pid signals the whole group, which reaches anything the child started.
    kill(-m_pid, SIGKILL);
    waitpid(m_pid, nullptr, 0);
}

pid_t DeadPid()
{
    const pid_t pid = Spawn({"true"}, "/dev/null");
    if (pid > 0)
        waitpid(pid, nullptr, 0);
    return pid;
}

std::string LockText(pid_t pid)
{
    char text[16];
    // The pid is right-aligned in ten characters and followed by a newline. For example, 4321
    // becomes six spaces, then 4321, then the newline.
    std::snprintf(text, sizeof text, "%10d\n", static_cast<int>(pid));
    return text;
}
