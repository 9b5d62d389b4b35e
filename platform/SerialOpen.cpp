#include "platform/SerialDevice.h"

#include "platform/PortHolder.h"
#include "platform/SerialDeviceState.h"
#include "platform/SerialLock.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <new>
#include <sys/eventfd.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

int OpenDevice(const std::string& path)
{
    int fd;
    do
        fd = open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    while (fd < 0 && errno == EINTR);
    return fd;
}

// The flock keeps out every other opener, root included; TIOCEXCL adds the terminal's own
// guard for programs that do not take the lock. 0, or the errno of the step that failed.
int TakeExclusively(int fd)
{
    if (flock(fd, LOCK_EX | LOCK_NB) != 0 || ioctl(fd, TIOCEXCL) != 0)
        return errno;
    return 0;
}

// Where a chain of links ends, even when that is nowhere: the missing device a user should be
// told about (/dev/ttyUSB0) rather than the link to it (dosdevices/com3).
std::string LastLinkTarget(std::string path)
{
    constexpr int MAX_LINKS = 40;   // as the system follows them
    for (int i = 0; i < MAX_LINKS; ++i) {
        char target[PATH_MAX];
        const ssize_t n = readlink(path.c_str(), target, sizeof target - 1);
        if (n < 0)
            break;
        std::string next(target, static_cast<std::size_t>(n));
        const std::size_t slash = path.rfind('/');
        const bool absolute = next.starts_with('/') || slash == std::string::npos;
        path = absolute ? next : path.substr(0, slash + 1) + next;
    }
    return path;
}

// The node behind `path` (links followed) and whether it can be a serial device at all;
// nothing is opened for a path that is not a character device.
bool FindNode(const std::string& path, std::string* node, struct stat* st, PortFailure* failure)
{
    char resolved[PATH_MAX];
    *node = realpath(path.c_str(), resolved) != nullptr ? resolved : LastLinkTarget(path);
    if (stat(node->c_str(), st) != 0) {
        *failure = DescribeOpenError(*node, errno);
        return false;
    }
    if (!S_ISCHR(st->st_mode)) {
        *failure = DescribeOpenError(*node, S_ISDIR(st->st_mode) ? EISDIR : ENOTTY);
        return false;
    }
    return true;
}

PortFailure HeldByLockFile(const std::string& node, int holder, const std::string& lockPath)
{
    PortFailure failure;
    failure.kind = PortFailureKind::Busy;
    failure.error = EBUSY;
    failure.device = node;
    failure.holderPid = holder;
    failure.holderName = ProcessName(holder);
    failure.lockFile = lockPath;
    return failure;
}

// Opens the node for this process alone; -1 with `failure` set when that cannot be done.
int OpenExclusively(const std::string& node, PortFailure* failure)
{
    int fd = OpenDevice(node);
    int error = fd < 0 ? errno : TakeExclusively(fd);
    if (error == 0)
        return fd;
    if (fd >= 0)
        close(fd);
    // Closed first, so that the search for the holder does not find this process.
    *failure = DescribeOpenError(node, error);
    return -1;
}

HPORT NewDevice(int fd, const std::string& node, dev_t rdev, const std::string& lockPath,
                PortFailure* failure)
{
    int wakeFd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    HPORT port =
        wakeFd >= 0 ? new (std::nothrow) SerialDevice{fd, wakeFd, node, rdev, lockPath} : nullptr;
    if (port == nullptr) {
        *failure = DescribeOpenError(node, wakeFd >= 0 ? ENOMEM : errno);
        if (wakeFd >= 0)
            close(wakeFd);
    }
    return port;
}

// The exclusive flag outlives our descriptor while anyone else keeps the terminal open (a pty's
// other side), so it is cleared first. Closing goes on whatever these report: the device may
// already be gone.
void ReleaseDevice(int fd)
{
    ioctl(fd, TIOCNXCL);
    close(fd);
}

}  // namespace

// The lock file comes first: a program that honours only lock files (and takes no flock)
// must see ours before we touch its device, and we must see its.
HPORT OpenSerialPort(const std::string& path, PortFailure* failure)
{
    PortFailure unused;
    PortFailure& why = failure != nullptr ? *failure : unused;
    why = PortFailure{};
    std::string node;
    struct stat st {};
    if (!FindNode(path, &node, &st, &why))
        return nullptr;
    std::string lockPath = SerialLockPath(node);
    int holder = 0;
    const LockOutcome lock =
        lockPath.empty() ? LockOutcome::NotTaken : TakeSerialLock(lockPath, &holder);
    if (lock == LockOutcome::Held) {
        why = HeldByLockFile(node, holder, lockPath);
        return nullptr;
    }
    if (lock == LockOutcome::NotTaken)
        lockPath.clear();
    int fd = OpenExclusively(node, &why);
    HPORT port = fd >= 0 ? NewDevice(fd, node, st.st_rdev, lockPath, &why) : nullptr;
    if (port == nullptr) {
        if (fd >= 0)
            ReleaseDevice(fd);
        ReleaseSerialLock(lockPath);
    }
    return port;
}

void CloseSerialPort(HPORT port)
{
    if (port == nullptr)
        return;
    ReleaseDevice(port->fd);
    close(port->wakeFd);
    ReleaseSerialLock(port->lockPath);
    delete port;
}

bool SerialDeviceLost(HPORT port, PortFailure* failure)
{
    static constexpr const char* DETAILS[] = {"", "hang-up", "", "its node was removed"};
    const DeviceLoss loss = port != nullptr ? port->loss.load() : DeviceLoss::None;
    if (loss == DeviceLoss::None)
        return false;
    if (failure != nullptr) {
        *failure = PortFailure{};
        failure->kind = PortFailureKind::Lost;
        failure->device = port->node;
        failure->error = port->lossError.load();
        failure->detail = loss == DeviceLoss::IoError ? std::strerror(failure->error)
                                                : DETAILS[static_cast<int>(loss)];
    }
    return true;
}

bool ProbeSerialDevice(const std::string& path)
{
    if (path.empty())
        return false;
    int fd = OpenDevice(path);
    if (fd >= 0) {
        // Only the answer of the open matters here.
        close(fd);
        return true;
    }
    return !IsAbsentDeviceError(errno);
}

}  // namespace platform
