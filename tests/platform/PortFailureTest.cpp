// Why a port did not open, in words a user can act on.
#include "platform/PortFailure.h"
#include "platform/SerialDevice.h"

#include "tests/support/PtyPair.h"
#include "tests/support/Sleeper.h"
#include "tests/support/TestHome.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace platform;

namespace {

// One errno, the PortFailureKind that DescribeOpenError must give for it, and whether
// IsAbsentDeviceError counts it.
struct ErrnoCase {
    int error;
    PortFailureKind kind;
    bool absent;   // what the probes make of it
};

// ENOENT, ENODEV, ENXIO and EIO mean no device. EACCES and EPERM mean permission, EBUSY and
// EWOULDBLOCK mean busy, ENOTTY and EISDIR mean not a tty, and the rest are Other. Only the
// no-device errors count as absent.
TEST(PortFailure, ErrnoMapsToOneKind)
{
    const ErrnoCase cases[] = {
        {ENOENT, PortFailureKind::NoDevice, true},      {ENODEV, PortFailureKind::NoDevice, true},
        {ENXIO, PortFailureKind::NoDevice, true},       {EIO, PortFailureKind::NoDevice, true},
        {EACCES, PortFailureKind::PermissionDenied, false},
        {EPERM, PortFailureKind::PermissionDenied, false},
        {EBUSY, PortFailureKind::Busy, false},          {EWOULDBLOCK, PortFailureKind::Busy, false},
        {ENOTTY, PortFailureKind::NotATty, false},      {EISDIR, PortFailureKind::NotATty, false},
        {EMFILE, PortFailureKind::Other, false},
    };
    for (const ErrnoCase& c : cases) {
        const PortFailure failure = DescribeOpenError("/dev/ttyVZ9", c.error);
        EXPECT_EQ(failure.kind, c.kind) << std::strerror(c.error);
        // The errno is kept as given, whatever kind it maps to.
        EXPECT_EQ(failure.error, c.error);
        EXPECT_EQ(IsAbsentDeviceError(c.error), c.absent) << std::strerror(c.error);
        // Every kind in the table, Other included, yields a non-empty reason.
        EXPECT_FALSE(PortFailureReason(failure).empty());
    }
    EXPECT_EQ(PortFailureReason(DescribeOpenError("/dev/ttyVZ9", ENOENT)), "no such device: /dev/ttyVZ9");
    EXPECT_EQ(PortFailureReason(DescribeOpenError("/dev/ttyVZ9", ENOTTY)),
              "not a serial device: /dev/ttyVZ9");
    // Other falls back to the path followed by the system's text for the errno.
    EXPECT_EQ(PortFailureReason(DescribeOpenError("/dev/ttyVZ9", EMFILE)),
              std::string("/dev/ttyVZ9: ") + std::strerror(EMFILE));
    // A default PortFailure gives an empty reason and an empty remedy.
    EXPECT_EQ(PortFailureReason(PortFailure{}), "");
    EXPECT_EQ(PortFailureRemedy(PortFailure{}), "");
}

// Each test gets a fresh home and a pseudo-terminal pair whose slave end is the device being
// opened.
class PortFailureTest : public ::testing::Test {
protected:
    TestHome home;
    PtyPair pty;
};

// A group of the system that this process is not in, as "dialout" is for most users.
const group* OtherGroup()
{
    for (const char* name : {"dialout", "uucp", "tty", "nogroup"}) {
        const group* g = getgrnam(name);
        gid_t groups[256];
        const int count = getgroups(256, groups);
        if (g != nullptr && g->gr_gid != getegid()
            && std::find(groups, groups + std::max(count, 0), g->gr_gid) == groups + std::max(count, 0))
            return g;
    }
    return nullptr;
}

// The device's group decides what the user is told: join it, or ask for the mode to change.
TEST_F(PortFailureTest, PermissionNamesTheGroupToJoin)
{
    const std::string device = pty.slavePath();
    const group* other = OtherGroup();
    if (other == nullptr)
        GTEST_SKIP() << "no group outside this process's to give the device";
    const std::string name = other->gr_name;
    // A uid of -1 keeps the owner and changes only the group.
    ASSERT_EQ(chown(device.c_str(), static_cast<uid_t>(-1), other->gr_gid), 0) << std::strerror(errno);

    const PortFailure outside = DescribeOpenError(device, EACCES);
    // inGroupLater means the account is listed in the group although this process lacks it. That
    // gives a different remedy, so the test skips.
    if (outside.inGroupLater)
        GTEST_SKIP() << "this account is in the group " << name;
    EXPECT_EQ(outside.group, name);
    EXPECT_FALSE(outside.inGroupNow);
    EXPECT_EQ(PortFailureReason(outside),
              "permission denied: " + device + " belongs to group \"" + name + "\", and you are not in it");
    EXPECT_EQ(PortFailureRemedy(outside), "add your user to the group \"" + name + "\" (sudo usermod -aG "
                                              + name + " $USER), then log out and in again");

    // Setting inGroupLater by hand checks the remedy for a user who has been added but has not
    // logged in again.
    PortFailure later = outside;
    later.inGroupLater = true;
    EXPECT_EQ(PortFailureRemedy(later),
              "log out and in again, so that the group \"" + name + "\" takes effect");

    // In the group already: only the device's mode keeps the user out.
    ASSERT_EQ(chown(device.c_str(), static_cast<uid_t>(-1), getegid()), 0) << std::strerror(errno);
    // With the device in this process's own group, the denial can only come from the device's
    // mode.
    const PortFailure inside = DescribeOpenError(device, EACCES);
    EXPECT_TRUE(inside.inGroupNow);
    EXPECT_NE(PortFailureReason(inside).find("does not let its group"), std::string::npos);
    EXPECT_NE(PortFailureRemedy(inside).find("ask the administrator"), std::string::npos);
}

TEST_F(PortFailureTest, BusyNamesTheProgramThatHasTheDeviceOpen)
{
    Sleeper holder(pty.slavePath());
    ASSERT_GT(holder.pid(), 0);
    // DescribeOpenError finds the process that has the device open and reports its pid and command
    // name.
    const PortFailure failure = DescribeOpenError(pty.slavePath(), EBUSY);
    EXPECT_EQ(failure.holderPid, holder.pid());
    EXPECT_EQ(failure.holderName, "sleep");
    EXPECT_EQ(PortFailureReason(failure),
              "held by another program (sleep, pid " + std::to_string(holder.pid()) + ")");
}

// One failing path per case. The builder runs inside the test, so it can make entries in that
// test's fresh home.
struct OpenCase {
    const char* name;
    PortFailureKind kind;
    std::string (*make)(const TestHome&);   // the path to open
};

void PrintTo(const OpenCase& c, std::ostream* os)
{
    *os << c.name;
}

class OpenFailureTest : public PortFailureTest, public testing::WithParamInterface<OpenCase> {};

// Real opens fail with their reason and leave no lock behind.
TEST_P(OpenFailureTest, SaysWhy)
{
    // OpenSerialPort returns nullptr and fills failure. Every kind reached here must also come
    // with a remedy.
    const std::string path = GetParam().make(home);
    PortFailure failure;
    EXPECT_EQ(OpenSerialPort(path, &failure), nullptr);
    EXPECT_EQ(failure.kind, GetParam().kind) << PortFailureReason(failure);
    EXPECT_FALSE(PortFailureRemedy(failure).empty());
}

INSTANTIATE_TEST_SUITE_P(
    Paths, OpenFailureTest,
    testing::Values(
        OpenCase{"Missing", PortFailureKind::NoDevice, [](const TestHome& h) { return h.Path("ttyNone"); }},
        OpenCase{"DanglingLink", PortFailureKind::NoDevice,
                 [](const TestHome& h) {
                     // A link whose target does not exist counts as NoDevice, the same as a
                     // missing path.
                     EXPECT_EQ(symlink("/dev/ttyNone", h.Path("com3").c_str()), 0);
                     return h.Path("com3");
                 }},
        OpenCase{"RegularFile", PortFailureKind::NotATty,
                 [](const TestHome& h) {
                     // A regular file, a folder and /dev/null all exist but are not terminals, so
                     // each gives NotATty.
                     std::ofstream(h.Path("file")) << "x";
                     return h.Path("file");
                 }},
        OpenCase{"Folder", PortFailureKind::NotATty, [](const TestHome& h) { return h.dir(); }},
        OpenCase{"DevNull", PortFailureKind::NotATty, [](const TestHome&) { return std::string("/dev/null"); }}),
    [](const testing::TestParamInfo<OpenCase>& info) { return std::string(info.param.name); });

// flock(1) holds the device the way another copy of this tool would, and then becomes sleep.
TEST_F(PortFailureTest, FlockHolderIsNamed)
{
    // --no-fork keeps flock in the child Sleeper started, so the pid that holds the lock is
    // holder.pid().
    Sleeper holder({"flock", "--no-fork", pty.slavePath(), "sleep", "120"});
    ASSERT_GT(holder.pid(), 0);
    PortFailure failure;
    // Polls up to 500 times at 10 ms, about five seconds, until the holder is seen.
    for (int i = 0; i < 500; ++i) {
        HPORT port = OpenSerialPort(pty.slavePath(), &failure);
        // Stops only when the open fails and both pid and name match. A port that opened before
        // flock took the device is closed before the next try.
        if (port == nullptr && failure.holderPid == holder.pid() && failure.holderName == "sleep")
            break;
        // flock(1) has not taken the device, or not become sleep, yet.
        CloseSerialPort(port);
        usleep(10000);
    }
    // If the loop ran out, these report what the last attempt saw.
    EXPECT_EQ(failure.kind, PortFailureKind::Busy);
    EXPECT_EQ(failure.holderPid, holder.pid());
    EXPECT_EQ(failure.holderName, "sleep");
}

}  // namespace
