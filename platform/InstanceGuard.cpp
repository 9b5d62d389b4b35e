/*
 * Takes an exclusive, non-blocking flock on a file named by the caller and keeps its descriptor
 * open until the guard is destroyed, so the lock lasts exactly as long as the guard. A lock held
 * elsewhere gives AnotherRuns; any other failure stores a message for Failure and gives Unguarded.
 */
#include "platform/InstanceGuard.h"

#include "platform/ComPorts.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace platform {

namespace {

std::string LockFolder()
{
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    // The runtime directory is used only when it is absolute and writable.
    if (runtime != nullptr && runtime[0] == '/' && access(runtime, W_OK) == 0)
        return runtime;
    return ConfigDir();
}

}  // namespace

InstanceGuard::~InstanceGuard()
{
    if (m_fd >= 0)
        close(m_fd);
}

InstanceState InstanceGuard::Acquire(const std::string& name)
{
    m_folder = LockFolder();
    const std::string path = m_folder + "/" + name;
    m_fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (m_fd < 0) {
        m_failure = path + ": " + std::strerror(errno);
        return InstanceState::Unguarded;
    }
    int result = 0;
    // A signal during flock is retried, so it is not taken for a failure.
    while ((result = flock(m_fd, LOCK_EX | LOCK_NB)) != 0 && errno == EINTR) {
    }
    if (result == 0)
        return InstanceState::First;
    // errno is saved before close can overwrite it.
    const int error = errno;
    close(m_fd);
    m_fd = -1;
    if (error == EWOULDBLOCK)
        return InstanceState::AnotherRuns;
    m_failure = path + ": " + std::strerror(error);
    return InstanceState::Unguarded;
}

}  // namespace platform
