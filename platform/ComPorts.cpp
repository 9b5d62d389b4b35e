/*
 * Resolves the tool's config folder from the environment, falling back to the user's home, and
 * maps a COM number to a device node. The lookup tries a process-wide override first, then a link
 * in the config folder, then a serial device. The overrides map is guarded by one mutex, held only
 * while the map is read or changed.
 */
#include "platform/ComPorts.h"

#include "platform/File.h"

#include <cstdlib>
#include <filesystem>
#include <map>
#include <mutex>
#include <pwd.h>
#include <unistd.h>
#include <vector>

namespace platform {

namespace {

std::mutex g_overrideLock;
std::map<int, std::string> g_overrides;

std::string EnvOrEmpty(const char* name)
{
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}

// $HOME, else the password database's home of this user; empty when neither is known.
std::string HomeDir()
{
    std::string home = EnvOrEmpty("HOME");
    if (!home.empty())
        return home;
    long size = sysconf(_SC_GETPW_R_SIZE_MAX);
    // sysconf returns -1 when it sets no limit, so a 16384-byte buffer is used instead.
    std::vector<char> buffer(size > 0 ? static_cast<std::size_t>(size) : 16384);
    passwd entry {};
    passwd* found = nullptr;
    if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || found == nullptr)
        return "";
    return found->pw_dir != nullptr ? found->pw_dir : "";
}

std::string ChooseConfigDir()
{
    std::string dir = EnvOrEmpty("VIZEDO_HOME");
    if (!dir.empty())
        return dir;
    dir = EnvOrEmpty("XDG_CONFIG_HOME");
    if (!dir.empty())
        return dir + "/vizedo";
    std::string home = HomeDir();
    // With no home known the result is empty, and ConfigFilePath then keeps the bare name.
    return home.empty() ? "" : home + "/.config/vizedo";
}

}  // namespace

std::string ConfigDir()
{
    std::string dir = ChooseConfigDir();
    if (!dir.empty()) {
        // A failure shows later, when a file in it cannot be written.
        std::error_code ignored;
        std::filesystem::create_directories(dir, ignored);
    }
    return dir;
}

std::string ConfigFilePath(const std::string& name)
{
    if (name.find('/') != std::string::npos)
        return name;
    std::string dir = ConfigDir();
    return dir.empty() ? name : dir + "/" + name;
}

void SetComDeviceOverride(int n, const std::string& path)
{
    std::lock_guard<std::mutex> lock(g_overrideLock);
    if (path.empty())
        g_overrides.erase(n);
    else
        g_overrides[n] = path;
}

std::string ComLinkPath(int n)
{
    if (n <= 0)
        return "";
    std::string dir = ConfigDir();
    return dir.empty() ? "" : dir + "/dosdevices/com" + std::to_string(n);
}

std::string ComDevicePath(int n)
{
    if (n <= 0)
        return "";
    {
        // The lock covers only the map lookup, so ConfigDir's folder creation and the link check
        // run unlocked.
        std::lock_guard<std::mutex> lock(g_overrideLock);
        auto found = g_overrides.find(n);
        if (found != g_overrides.end())
            return found->second;
    }
    std::string link = ComLinkPath(n);
    if (!link.empty() && PathExists(link))
        return link;
    // COM numbers start at 1 and ttyS at 0, so COM1 falls back to /dev/ttyS0.
    return "/dev/ttyS" + std::to_string(n - 1);
}

}  // namespace platform
