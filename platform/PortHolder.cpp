#include "platform/PortHolder.h"

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

// The first line of a small /proc file, without its line break; empty when it cannot be read.
std::string ReadProcLine(const std::string& path)
{
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return "";
    char buffer[512];
    ssize_t n;
    do
        n = read(fd, buffer, sizeof buffer - 1);
    while (n < 0 && errno == EINTR);
    close(fd);
    if (n <= 0)
        return "";
    std::string line(buffer, static_cast<std::size_t>(n));
    return line.substr(0, line.find('\n'));
}

// The state letter of /proc/PID/stat, which follows the command name in parentheses (a name
// may itself hold ')', so the last one counts); 0 when unknown.
char ProcessState(int pid)
{
    std::string stat = ReadProcLine("/proc/" + std::to_string(pid) + "/stat");
    std::size_t close = stat.rfind(')');
    if (close == std::string::npos || close + 2 >= stat.size())
        return 0;
    return stat[close + 2];
}

int ParsePid(const char* name)
{
    char* end = nullptr;
    long pid = std::strtol(name, &end, 10);
    const bool whole = *name != '\0' && *end == '\0';
    return whole && pid > 0 && pid <= INT_MAX ? static_cast<int>(pid) : 0;
}

// Whether one of the process's descriptors refers to the device numbered `rdev`.
bool HasDeviceOpen(int pid, dev_t rdev)
{
    const std::string fdDir = "/proc/" + std::to_string(pid) + "/fd";
    DIR* dir = opendir(fdDir.c_str());
    if (dir == nullptr)
        return false;
    bool found = false;
    while (!found) {
        const dirent* entry = readdir(dir);
        if (entry == nullptr)
            break;
        struct stat st {};
        // stat follows the descriptor's link to the open file itself, even when its node has
        // been renamed since.
        found = entry->d_name[0] != '.' && stat((fdDir + "/" + entry->d_name).c_str(), &st) == 0
            && S_ISCHR(st.st_mode) && st.st_rdev == rdev;
    }
    closedir(dir);
    return found;
}

}  // namespace

bool ProcessAlive(int pid)
{
    if (pid <= 0)
        return false;
    if (kill(pid, 0) != 0 && errno != EPERM)
        return false;
    return ProcessState(pid) != 'Z';
}

std::string ProcessName(int pid)
{
    return pid > 0 ? ReadProcLine("/proc/" + std::to_string(pid) + "/comm") : "";
}

int FindDeviceHolder(const std::string& device)
{
    struct stat target {};
    if (stat(device.c_str(), &target) != 0 || !S_ISCHR(target.st_mode))
        return 0;
    DIR* proc = opendir("/proc");
    if (proc == nullptr)
        return 0;
    const int self = static_cast<int>(getpid());
    bool selfHolds = false;
    int other = 0;
    while (other == 0) {
        const dirent* entry = readdir(proc);
        if (entry == nullptr)
            break;
        const int pid = ParsePid(entry->d_name);
        if (pid == 0 || !HasDeviceOpen(pid, target.st_rdev))
            continue;
        if (pid == self)
            selfHolds = true;
        else
            other = pid;
    }
    closedir(proc);
    return other != 0 ? other : (selfHolds ? self : 0);
}

}  // namespace platform
