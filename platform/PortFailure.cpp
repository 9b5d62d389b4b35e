/*
 * Turns the errno from opening a serial device into a PortFailure and then into a one-line reason
 * and a one-line remedy for the user. DescribeOpenError classifies the error with KindOf. For
 * permission errors it adds the device node's group and whether this process, or the account at
 * its next login, has that group. For busy errors it adds the pid and command name of the holder.
 * PortFailureReason and PortFailureRemedy only read the filled struct, so a caller may also fill
 * fields such as detail or lockFile itself before asking for the text.
 */
#include "platform/PortFailure.h"

#include "platform/PortHolder.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace platform {

namespace {

// EIO counts as no device, as a ttyS node can exist without hardware behind it.
PortFailureKind KindOf(int error)
{
    switch (error) {
    case ENOENT:
    case ENODEV:
    case ENXIO:
    case ENOTDIR:
    case EIO:   // a ttyS node with no UART behind it
        return PortFailureKind::NoDevice;
    case EACCES:
    case EPERM:
        return PortFailureKind::PermissionDenied;
    case EBUSY:
    case EWOULDBLOCK:
        return PortFailureKind::Busy;
    case ENOTTY:
    case EISDIR:
        return PortFailureKind::NotATty;
    default:
        return PortFailureKind::Other;
    }
}

// sysconf returns -1 when the system sets no limit, so 16384 bytes are used then.
std::vector<char> LookupBuffer(int which)
{
    long size = sysconf(which);
    return std::vector<char>(size > 0 ? static_cast<std::size_t>(size) : 16384);
}

// When the lookup fails or the gid has no entry, the number itself is the name, e.g. gid 20 with
// no entry gives "20".
std::string GroupName(gid_t gid)
{
    std::vector<char> buffer = LookupBuffer(_SC_GETGR_R_SIZE_MAX);
    group entry {};
    group* found = nullptr;
    if (getgrgid_r(gid, &entry, buffer.data(), buffer.size(), &found) != 0 || found == nullptr)
        return std::to_string(gid);
    return found->gr_name;
}

// The vector may be larger than what the call filled, so it is cut to `count`. A negative count
// from a failed call gives an empty list and so false.
bool ListHas(std::vector<gid_t> groups, int count, gid_t gid)
{
    groups.resize(count > 0 ? static_cast<std::size_t>(count) : 0);
    return std::find(groups.begin(), groups.end(), gid) != groups.end();
}

bool ProcessHasGroup(gid_t gid)
{
    // The effective gid is checked on its own because the supplementary list need not contain it.
    if (getegid() == gid)
        return true;
    // The first call only asks for the size, and the second fills the list. If the second call
    // fails it returns -1, which ListHas treats as an empty list.
    int count = getgroups(0, nullptr);
    std::vector<gid_t> groups(count > 0 ? static_cast<std::size_t>(count) : 0);
    count = groups.empty() ? 0 : getgroups(static_cast<int>(groups.size()), groups.data());
    return ListHas(std::move(groups), count, gid);
}

// Whether the user's account lists the group, as the next login would give it.
bool AccountHasGroup(gid_t gid)
{
    std::vector<char> buffer = LookupBuffer(_SC_GETPW_R_SIZE_MAX);
    passwd entry {};
    passwd* found = nullptr;
    if (getpwuid_r(geteuid(), &entry, buffer.data(), buffer.size(), &found) != 0
        || found == nullptr)
        return false;
    int count = 64;
    std::vector<gid_t> groups(static_cast<std::size_t>(count));
    // When 64 entries are too few, getgrouplist returns -1 and sets count to the number needed.
    // The single retry uses that size.
    if (getgrouplist(found->pw_name, found->pw_gid, groups.data(), &count) < 0) {
        groups.resize(static_cast<std::size_t>(count));
        if (getgrouplist(found->pw_name, found->pw_gid, groups.data(), &count) < 0)
            return false;
    }
    return ListHas(std::move(groups), count, gid);
}

void DescribeGroup(PortFailure* failure)
{
    struct stat st {};
    // If the node cannot be stat'ed, group stays empty and both flags stay false, so the texts
    // fall back to their general wording.
    if (stat(failure->device.c_str(), &st) != 0)
        return;
    failure->group = GroupName(st.st_gid);
    failure->inGroupNow = ProcessHasGroup(st.st_gid);
    // The account is asked only when the process lacks the group, so at most one of the two flags
    // is true.
    failure->inGroupLater = !failure->inGroupNow && AccountHasGroup(st.st_gid);
}

void DescribeHolder(PortFailure* failure)
{
    // FindDeviceHolder prefers another process over this one and returns 0 when it finds none.
    // ProcessName then gives an empty name.
    failure->holderPid = FindDeviceHolder(failure->device);
    failure->holderName = ProcessName(failure->holderPid);
}

std::string Quoted(const std::string& text)
{
    return "\"" + text + "\"";
}

// An empty group stops at the bare reason. Otherwise the wording depends on the case: in the group
// now means the node's mode keeps the group out, in it later means a new login is needed, and
// neither means the user is not a member.
std::string PermissionReason(const PortFailure& f)
{
    std::string reason = "permission denied: " + f.device;
    if (f.group.empty())
        return reason;
    if (f.inGroupNow)
        return reason + " does not let its group " + Quoted(f.group) + " read and write it";
    if (f.inGroupLater)
        return reason + " belongs to group " + Quoted(f.group)
            + ", which this login session does not have yet";
    return reason + " belongs to group " + Quoted(f.group) + ", and you are not in it";
}

std::string PermissionRemedy(const PortFailure& f)
{
    if (f.inGroupLater)
        return "log out and in again, so that the group " + Quoted(f.group) + " takes effect";
    // Joining the group cannot help when it is unknown, is root, or is already held, so the
    // administrator is named instead.
    if (f.group.empty() || f.group == "root" || f.inGroupNow)
        return "ask the administrator for read and write access to " + f.device;
    return "add your user to the group " + Quoted(f.group) + " (sudo usermod -aG " + f.group
        + " $USER), then log out and in again";
}

std::string BusyReason(const PortFailure& f)
{
    std::string reason = "held by another program";
    // The name is shown only together with a known pid, as in "(minicom, pid 812)". With no name
    // only the pid is shown, and with no pid nothing is added.
    if (f.holderPid > 0 && !f.holderName.empty())
        reason += " (" + f.holderName + ", pid " + std::to_string(f.holderPid) + ")";
    else if (f.holderPid > 0)
        reason += " (pid " + std::to_string(f.holderPid) + ")";
    if (!f.lockFile.empty())
        reason += ", lock file " + f.lockFile;
    return reason;
}

std::string WithDetail(const std::string& text, const std::string& detail)
{
    return detail.empty() ? text : text + " (" + detail + ")";
}

}  // namespace

PortFailure DescribeOpenError(const std::string& device, int error)
{
    PortFailure failure;
    failure.kind = KindOf(error);
    failure.error = error;
    failure.device = device;
    // Only permission and busy failures cost extra system lookups; every other kind keeps just its
    // kind, error and device.
    if (failure.kind == PortFailureKind::PermissionDenied)
        DescribeGroup(&failure);
    else if (failure.kind == PortFailureKind::Busy)
        DescribeHolder(&failure);
    return failure;
}

bool IsAbsentDeviceError(int error)
{
    return KindOf(error) == PortFailureKind::NoDevice;
}

std::string PortFailureReason(const PortFailure& f)
{
    switch (f.kind) {
    case PortFailureKind::None:
        return "";
    case PortFailureKind::NoPortChosen:
        return "no serial port is chosen";
    case PortFailureKind::NoDevice:
        return "no such device: " + f.device;
    case PortFailureKind::PermissionDenied:
        return PermissionReason(f);
    case PortFailureKind::Busy:
        return BusyReason(f);
    case PortFailureKind::NotATty:
        return "not a serial device: " + f.device;
    case PortFailureKind::Refused:
        return WithDetail("the device refused the line settings", f.detail);
    case PortFailureKind::Lost:
        return WithDetail("the device was disconnected", f.detail);
    case PortFailureKind::Other:
        break;
    }
    // Other, and any kind not handled above, falls back to the device path and the system's text
    // for the errno.
    return f.device + ": " + std::strerror(f.error);
}

std::string PortFailureRemedy(const PortFailure& f)
{
    switch (f.kind) {
    case PortFailureKind::NoPortChosen:
        return "choose a port, COM1 to COM9";
    case PortFailureKind::NoDevice:
        return "plug the adapter in, or link the COM number to the right device "
               "(dosdevices/comN in the settings folder)";
    case PortFailureKind::PermissionDenied:
        return PermissionRemedy(f);
    case PortFailureKind::Busy:
        return "close the other program or wait until it ends, or choose another port";
    case PortFailureKind::NotATty:
        return "choose a serial device such as /dev/ttyUSB0";
    case PortFailureKind::Refused:
        return "choose line settings that the device supports";
    case PortFailureKind::Lost:
        return "plug the device in again; the port reconnects when it is back";
    // None and Other have no remedy, so the caller gets an empty string.
    case PortFailureKind::None:
    case PortFailureKind::Other:
        break;
    }
    return "";
}

}  // namespace platform
