#include "platform/SerialLock.h"

#include "platform/LockCleanup.h"
#include "platform/PortHolder.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

constexpr const char* DEFAULT_LOCK_DIR = "/var/lock";
constexpr const char* DEV_PREFIX = "/dev/";
constexpr int TAKE_ATTEMPTS = 3;

// What a lock file says: no file, a pid, something that names no process, or nothing we may
// read (then it is not ours to judge).
struct LockContent {
    bool exists = false;
    bool readable = true;
    int pid = 0;
};

LockContent ReadLock(const std::string& lockPath)
{
    LockContent content;
    int fd = open(lockPath.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        // No lock folder (ENOENT, ENOTDIR) holds no lock; a link in place of the lock (ELOOP)
        // names no process and is removed like one.
        content.exists = errno != ENOENT && errno != ENOTDIR;
        content.readable = !content.exists || errno == ELOOP;
        return content;
    }
    content.exists = true;
    char text[32] = {};
    ssize_t n;
    do
        n = read(fd, text, sizeof text - 1);
    while (n < 0 && errno == EINTR);
    close(fd);
    char* end = nullptr;
    long pid = n > 0 ? std::strtol(text, &end, 10) : 0;
    content.pid = (pid > 0 && pid <= INT_MAX && end != text) ? static_cast<int>(pid) : 0;
    return content;
}

bool HolderAlive(int pid, const std::string& lockPath)
{
    // Our own pid in a lock that no port of this process holds is left from an earlier
    // process that had the same pid.
    if (pid == static_cast<int>(getpid()))
        return IsHeldLock(lockPath);
    return ProcessAlive(pid);
}

std::string FolderOf(const std::string& path)
{
    std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? "." : path.substr(0, slash == 0 ? 1 : slash);
}

// Writes a complete lock into a temporary file beside it, so that no reader ever meets a
// half-written one; empty on failure.
std::string WriteTemporaryLock(const std::string& lockPath)
{
    std::string temp = FolderOf(lockPath) + "/LCK.XXXXXX";
    int fd = mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0)
        return "";
    char text[16];
    int length = std::snprintf(text, sizeof text, "%10d\n", static_cast<int>(getpid()));
    bool written = fchmod(fd, 0644) == 0
        && write(fd, text, static_cast<std::size_t>(length)) == length;
    written = close(fd) == 0 && written;
    if (!written) {
        unlink(temp.c_str());
        return "";
    }
    return temp;
}

enum class LinkResult { Linked, Exists, Failed };

// link() refuses an existing name, so of two programs racing for the lock only one wins.
LinkResult PlaceLock(const std::string& lockPath)
{
    std::string temp = WriteTemporaryLock(lockPath);
    if (temp.empty())
        return LinkResult::Failed;
    int rc = link(temp.c_str(), lockPath.c_str());
    int error = errno;
    unlink(temp.c_str());
    if (rc == 0)
        return LinkResult::Linked;
    return error == EEXIST ? LinkResult::Exists : LinkResult::Failed;
}

}  // namespace

std::string SerialLockDir()
{
    const char* dir = std::getenv("VIZEDO_LOCK_DIR");
    return dir != nullptr && *dir != '\0' ? dir : DEFAULT_LOCK_DIR;
}

std::string SerialLockPath(const std::string& device)
{
    char resolved[PATH_MAX];
    std::string name = realpath(device.c_str(), resolved) != nullptr ? resolved : device;
    if (name.starts_with(DEV_PREFIX)) {
        name.erase(0, std::char_traits<char>::length(DEV_PREFIX));
    } else {
        std::size_t slash = name.rfind('/');
        if (slash != std::string::npos)
            name.erase(0, slash + 1);
    }
    for (char& c : name) {
        if (c == '/')
            c = '_';
    }
    return name.empty() ? "" : SerialLockDir() + "/LCK.." + name;
}

LockOutcome TakeSerialLock(const std::string& lockPath, int* holder)
{
    *holder = 0;
    for (int attempt = 0; attempt < TAKE_ATTEMPTS; ++attempt) {
        const LockContent content = ReadLock(lockPath);
        if (!content.readable)
            return LockOutcome::Held;
        if (content.exists && content.pid > 0 && HolderAlive(content.pid, lockPath)) {
            *holder = content.pid;
            return LockOutcome::Held;
        }
        // A stale lock, or one naming no process. When it cannot be removed, ours cannot be
        // written either; its owner is gone, so the port is opened without a lock file.
        if (content.exists && unlink(lockPath.c_str()) != 0 && errno != ENOENT)
            return LockOutcome::NotTaken;
        switch (PlaceLock(lockPath)) {
        case LinkResult::Linked:
            RegisterHeldLock(lockPath);
            return LockOutcome::Taken;
        case LinkResult::Failed:
            return LockOutcome::NotTaken;
        case LinkResult::Exists:
            break;   // another program was quicker: look at its lock
        }
    }
    return LockOutcome::Held;
}

void ReleaseSerialLock(const std::string& lockPath)
{
    if (lockPath.empty())
        return;
    UnregisterHeldLock(lockPath);
    if (ReadLock(lockPath).pid == static_cast<int>(getpid()))
        unlink(lockPath.c_str());
}

}  // namespace platform
