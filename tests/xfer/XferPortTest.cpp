// vizedo-xfer as a program meets the ways a port fails on Linux: a user outside the device's
// group, another program holding the port through a lock file, a device pulled during the
// transfer, and download "files" that are none.
#include "protocol/Blocks.h"
#include "tests/support/OddEntries.h"
#include "tests/support/Sleeper.h"
#include "tests/xfer/XferRig.h"
#include "tools/vizedo-xfer/XferResult.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

bool Contains(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

// Closes the box's side of the line in place, as a pulled adapter vanishes.
void PullTheAdapter(PtyPair& pty)
{
    const int null = open("/dev/null", O_RDWR | O_CLOEXEC);
    ASSERT_GE(null, 0);
    EXPECT_GE(dup2(null, pty.master()), 0);
    close(null);
}

// Runs a system command (useradd and friends); its exit status.
int Run(const std::string& command)
{
    return std::system((command + " >/dev/null 2>&1").c_str());
}

// A user and a group made for one test and removed after it. The user is in no group but its
// own primary one until Join.
class ThrowawayAccount {
public:
    ThrowawayAccount() : m_name("vzt" + std::to_string(getpid()))
    {
        // Another test may hold the account files' lock for a moment.
        for (int attempt = 0; attempt < 50 && !m_made; ++attempt) {
            m_made = Run("groupadd " + m_name + "g") == 0
                && Run("useradd -M -N -g nogroup -s /usr/sbin/nologin " + m_name) == 0;
            if (!m_made) {
                Remove();
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
            }
        }
    }
    ~ThrowawayAccount() { Remove(); }
    ThrowawayAccount(const ThrowawayAccount&) = delete;
    ThrowawayAccount& operator=(const ThrowawayAccount&) = delete;

    bool made() const { return m_made; }
    const std::string& user() const { return m_name; }
    std::string group() const { return m_name + "g"; }
    bool Join() const { return Run("usermod -aG " + group() + " " + m_name) == 0; }

    // setpriv arguments that run a program as this user: with the groups of its account as a
    // fresh login gets them, or with none beyond its primary group, as a session that started
    // before the account was changed.
    std::vector<std::string> As(bool freshLogin) const
    {
        const passwd* pw = getpwnam(m_name.c_str());
        if (pw == nullptr)
            return {};
        return {"/usr/bin/setpriv", "--reuid=" + std::to_string(pw->pw_uid),
                "--regid=" + std::to_string(pw->pw_gid), freshLogin ? "--init-groups" : "--clear-groups",
                "--"};
    }

private:
    void Remove()
    {
        Run("userdel " + m_name);
        Run("groupdel " + m_name + "g");
    }

    std::string m_name;
    bool m_made = false;
};

// The tool run as another user, on COM1.
ChildLaunch AsUser(const XferRig& rig, const std::vector<std::string>& prefix,
                   const std::vector<std::string>& args)
{
    ChildLaunch launch = rig.Xfer(args);
    launch.argv.insert(launch.argv.begin(), prefix.begin(), prefix.end());
    return launch;
}

// An upload that waits for the box: it gets as far as asking with 'C' only if the port opened.
const std::vector<std::string> kWaitingUpload = {"upload", "--protocol", "xmodem", "--port", "1"};

}  // namespace

// Serial devices are root:dialout 0660 on Debian; here a throwaway group plays dialout.
TEST(XferPort, UserOutsideTheDevicesGroupIsToldWhichGroupToJoin)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "making a throwaway user needs root";
    if (access("/usr/sbin/useradd", X_OK) != 0 || access("/usr/bin/setpriv", X_OK) != 0)
        GTEST_SKIP() << "useradd or setpriv is missing";
    ThrowawayAccount account;
    ASSERT_TRUE(account.made()) << "useradd failed";
    XferRig rig;
    const group* g = getgrnam(account.group().c_str());
    ASSERT_NE(g, nullptr);
    ASSERT_EQ(chown(rig.pty().slavePath().c_str(), 0, g->gr_gid), 0);
    ASSERT_EQ(chmod(rig.pty().slavePath().c_str(), 0660), 0);
    // The user may read the settings folder and write locks, like any user of the machine.
    ASSERT_EQ(chmod(rig.home().dir().c_str(), 0755), 0);
    ASSERT_EQ(chmod(rig.home().lockDir().c_str(), 01777), 0);
    const std::string folder = rig.Folder("up");
    ASSERT_EQ(chmod(folder.c_str(), 0777), 0);
    std::vector<std::string> args = kWaitingUpload;
    args.push_back(folder + "/dump");

    {
        ChildProcess xfer(AsUser(rig, account.As(true), args));
        EXPECT_EQ(xfer.Wait(30), EXIT_XFER_PORT) << xfer.Stderr();
        EXPECT_TRUE(Contains(xfer.Stderr(), "could not be opened: permission denied: " + rig.pty().slavePath()
                                                + " belongs to group \"" + account.group()
                                                + "\", and you are not in it\n"))
            << xfer.Stderr();
        EXPECT_TRUE(Contains(xfer.Stderr(), "add your user to the group \"" + account.group()
                                                + "\" (sudo usermod -aG " + account.group()
                                                + " $USER), then log out and in again\n"))
            << xfer.Stderr();
    }
    // Added to the group, but still in the session from before.
    ASSERT_TRUE(account.Join());
    {
        ChildProcess xfer(AsUser(rig, account.As(false), args));
        EXPECT_EQ(xfer.Wait(30), EXIT_XFER_PORT) << xfer.Stderr();
        EXPECT_TRUE(Contains(xfer.Stderr(), "log out and in again, so that the group \"" + account.group()
                                                + "\" takes effect\n"))
            << xfer.Stderr();
    }
    // After logging in again the port opens.
    {
        ChildProcess xfer(AsUser(rig, account.As(true), args));
        ASSERT_TRUE(rig.AwaitByteFromTool(CRC_REQUEST)) << xfer.Stderr();
        xfer.Signal(SIGTERM);
        EXPECT_EQ(xfer.Wait(30), EXIT_XFER_STOPPED) << xfer.Stderr();
    }
    // Its later requests must not be taken for the next run's.
    rig.pty().ReceiveUntilQuiet(std::chrono::milliseconds(100));
    // Root is in no such group and needs none: nothing is reported falsely.
    ASSERT_EQ(chmod(rig.pty().slavePath().c_str(), 0600), 0);
    {
        ChildProcess xfer(rig.Xfer(args));
        ASSERT_TRUE(rig.AwaitByteFromTool(CRC_REQUEST)) << xfer.Stderr();
        xfer.Signal(SIGTERM);
        EXPECT_EQ(xfer.Wait(30), EXIT_XFER_STOPPED) << xfer.Stderr();
        EXPECT_FALSE(Contains(xfer.Stderr(), "permission")) << xfer.Stderr();
    }
}

// minicom's way: a lock file and an open descriptor, no flock.
TEST(XferPort, LockFileHolderIsNamedAndAStaleLockIsTakenOver)
{
    XferRig rig;
    const std::string lock = rig.home().PtyLockFile(rig.pty().slavePath());
    const std::string folder = rig.Folder("up");
    std::vector<std::string> args = kWaitingUpload;
    args.push_back(folder + "/dump");
    {
        Sleeper minicom(rig.pty().slavePath());
        ASSERT_GT(minicom.pid(), 0);
        WriteWholeFile(lock, LockText(minicom.pid()));
        ChildProcess xfer(rig.Xfer(args));
        EXPECT_EQ(xfer.Wait(30), EXIT_XFER_PORT) << xfer.Stderr();
        EXPECT_TRUE(Contains(xfer.Stderr(), "could not be opened: held by another program (sleep, pid "
                                                + std::to_string(minicom.pid()) + "), lock file " + lock))
            << xfer.Stderr();
        EXPECT_EQ(ReadWholeFile(lock), LockText(minicom.pid()));
        EXPECT_TRUE(FolderEntries(folder).empty());
    }
    // minicom has gone; its lock stays behind, stale.
    ChildProcess xfer(rig.Xfer(args));
    ASSERT_TRUE(rig.AwaitByteFromTool(CRC_REQUEST)) << xfer.Stderr();
    EXPECT_EQ(ReadWholeFile(lock), LockText(xfer.pid()));
    xfer.Signal(SIGTERM);
    EXPECT_EQ(xfer.Wait(30), EXIT_XFER_STOPPED) << xfer.Stderr();
    EXPECT_FALSE(std::filesystem::exists(lock));
}

struct Pull {
    const char* name;
    std::vector<std::string> args;   // before the target
    bool upload;
};

void PrintTo(const Pull& c, std::ostream* os)
{
    *os << c.name;
}

class XferPull : public testing::TestWithParam<Pull> {};

// The adapter is pulled during the transfer: the tool ends it, says why and what to do, keeps
// no partial upload and leaves no lock.
TEST_P(XferPull, EndsWithThePortStatusAndTheReason)
{
    const Pull& c = GetParam();
    XferRig rig;
    const std::string folder = rig.Folder("files");
    WriteWholeFile(folder + "/image.bin", TestData(5000));
    std::vector<std::string> args = c.args;
    args.push_back(c.upload ? folder : folder + "/image.bin");
    ChildProcess xfer(rig.Xfer(args));
    if (c.upload)
        ASSERT_TRUE(rig.AwaitByteFromTool(CRC_REQUEST)) << xfer.Stderr();
    else
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
    ASSERT_FALSE(xfer.Exited()) << xfer.Stderr();
    PullTheAdapter(rig.pty());
    EXPECT_EQ(xfer.Wait(60), EXIT_XFER_LINE_LOST) << xfer.Stderr();
    EXPECT_TRUE(Contains(xfer.Stderr(), "COM1 (" + rig.home().Path("dosdevices/com1")
                                            + ") was lost: the device was disconnected"))
        << xfer.Stderr();
    EXPECT_TRUE(Contains(xfer.Stderr(), "plug the device in again")) << xfer.Stderr();
    EXPECT_FALSE(Contains(xfer.Stdout(), "Success")) << xfer.Stdout();
    EXPECT_EQ(FolderEntries(folder), std::vector<std::string>{"image.bin"});
    EXPECT_TRUE(std::filesystem::is_empty(rig.home().lockDir()));
}

INSTANTIATE_TEST_SUITE_P(
    Transfers, XferPull,
    testing::Values(Pull{"XmodemDownload", {"download", "--protocol", "xmodem", "--port", "1"}, false},
                    Pull{"YmodemDownload", {"download", "--protocol", "ymodem", "--port", "1"}, false},
                    Pull{"YmodemUpload", {"upload", "--protocol", "ymodem", "--port", "1"}, true}),
    [](const testing::TestParamInfo<Pull>& info) { return std::string(info.param.name); });

struct OddDownload {
    const char* name;
    OddEntry entry;
    const char* path;   // used as it is; empty: the entry is made in the settings folder
    const char* problem;
};

void PrintTo(const OddDownload& c, std::ostream* os)
{
    *os << c.name;
}

class XferOddDownload : public testing::TestWithParam<OddDownload> {};

// Only a regular file can be sent: anything else is refused before a byte goes out.
TEST_P(XferOddDownload, IsRefusedAtOnceAndNothingIsSent)
{
    const OddDownload& c = GetParam();
    XferRig rig;
    const std::string path = *c.path ? c.path : rig.home().Path("image.bin");
    if (!*c.path)
        MakeOddEntry(path, c.entry);
    const auto started = std::chrono::steady_clock::now();
    ChildProcess xfer(rig.Xfer({"download", "--protocol", "ymodem", "--port", "1", path}));
    EXPECT_EQ(xfer.Wait(30), EXIT_XFER_FILE) << xfer.Stderr();
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(10));
    EXPECT_EQ(xfer.Stderr(), "Not Find - DownLoad File!!\n" + path + "\n" + path + ": " + c.problem + "\n");
    EXPECT_TRUE(rig.pty().ReceiveUntilQuiet(std::chrono::milliseconds(200)).empty());
}

INSTANTIATE_TEST_SUITE_P(
    Entries, XferOddDownload,
    testing::Values(OddDownload{"Folder", OddEntry::Folder, "", "is a folder, not a file"},
                    OddDownload{"Fifo", OddEntry::Fifo, "", "is a FIFO, not a file"},
                    OddDownload{"DevZero", OddEntry::LinkToZero, "/dev/zero", "is a device, not a file"},
                    OddDownload{"LinkToDevZero", OddEntry::LinkToZero, "", "is a device, not a file"}),
    [](const testing::TestParamInfo<OddDownload>& info) { return std::string(info.param.name); });
