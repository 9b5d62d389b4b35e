/*
 * Checks how the platform layer picks its configuration folder and the device path for a numbered
 * COM port. ConfigDir comes from the TestHome folder first, then from XDG_CONFIG_HOME, then from
 * HOME under .config, and the chosen folder is created when asked for. ComDevicePath prefers an
 * override set with SetComDeviceOverride, then a link under dosdevices in that folder, then
 * /dev/ttyS with the number minus one. ComLinkPath names where that link belongs. EnvVar restores
 * each variable it changes, so tests do not leak environment into each other.
 */
#include "platform/ComPorts.h"

#include "tests/support/TestHome.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>

using platform::ComDevicePath;
using platform::ComLinkPath;
using platform::ConfigDir;
using platform::ConfigFilePath;
using platform::SetComDeviceOverride;

namespace {

// Sets or removes an environment variable for one test and restores it afterwards.
class EnvVar {
public:
    EnvVar(const char* name, const char* value) : m_name(name)
    {
        // The old value is copied into m_old before setenv can replace the string getenv points
        // to. An unset variable leaves m_old empty, so the destructor unsets it again.
        if (const char* old = std::getenv(name))
            m_old = old;
        if (value != nullptr)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    ~EnvVar()
    {
        if (m_old)
            setenv(m_name, m_old->c_str(), 1);
        else
            unsetenv(m_name);
    }
    // Copying is deleted so that no two objects restore the same variable.
    EnvVar(const EnvVar&) = delete;
    EnvVar& operator=(const EnvVar&) = delete;

private:
    // Points at the caller's string, which is a literal in every use here, so it outlives the
    // object.
    const char* m_name;
    std::optional<std::string> m_old;
};

// With TestHome in place, XDG_CONFIG_HOME is ignored. ConfigFilePath joins a bare name onto
// ConfigDir but returns a path that is absolute or has a slash unchanged, so "sub/x.ini" stays
// relative.
TEST(ConfigDirTest, VizedoHomeComesFirst)
{
    TestHome home;
    EnvVar xdg("XDG_CONFIG_HOME", "/nonexistent-vizedo-xdg");
    EXPECT_EQ(ConfigDir(), home.dir());
    EXPECT_EQ(ConfigFilePath("Serial.ini"), home.Path("Serial.ini"));
    EXPECT_EQ(ConfigFilePath("/etc/other.ini"), "/etc/other.ini");
    EXPECT_EQ(ConfigFilePath("sub/x.ini"), "sub/x.ini");
}

TEST(ConfigDirTest, FallsBackToXdgThenHomeAndIsCreated)
{
    TestHome scratch;
    EnvVar vizedoHome("VIZEDO_HOME", nullptr);
    {
        // The inner scope ends this override before the later one on the same variable, so
        // restores happen last-in, first-out.
        EnvVar xdg("XDG_CONFIG_HOME", scratch.Path("xdg").c_str());
        EXPECT_EQ(ConfigDir(), scratch.Path("xdg/vizedo"));
        EXPECT_TRUE(std::filesystem::is_directory(scratch.Path("xdg/vizedo")));
    }
    // With XDG_CONFIG_HOME unset, HOME decides and gives user/.config below it.
    EnvVar xdg("XDG_CONFIG_HOME", nullptr);
    EnvVar homeVar("HOME", scratch.Path("user").c_str());
    EXPECT_EQ(ConfigDir(), scratch.Path("user/.config/vizedo"));
    EXPECT_TRUE(std::filesystem::is_directory(scratch.Path("user/.config/vizedo")));
}

// Only the link's presence counts: com5's target is missing, yet its link path is returned.
// Without a link, COMn maps to /dev/ttyS(n-1), so 1 gives ttyS0 and 10 gives ttyS9. Zero and
// negatives give an empty path.
TEST(ComDevicePathTest, LinkInDosdevicesElseTtyS)
{
    TestHome home;
    home.MapCom(3, "/dev/null");
    home.MapCom(5, "/nonexistent-vizedo-device");
    struct Case {
        int n;
        std::string expected;
    };
    const Case cases[] = {
        {3, home.Path("dosdevices/com3")}, {5, home.Path("dosdevices/com5")},
        {1, "/dev/ttyS0"}, {4, "/dev/ttyS3"}, {10, "/dev/ttyS9"}, {0, ""}, {-1, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ComDevicePath(c.n), c.expected) << c.n;
}

// Where a program that publishes a device for COMn puts its link, whether or not it exists.
TEST(ComDevicePathTest, LinkPathIsInDosdevicesOfTheConfigDir)
{
    TestHome home;
    EXPECT_EQ(ComLinkPath(1), home.Path("dosdevices/com1"));
    EXPECT_EQ(ComLinkPath(9), home.Path("dosdevices/com9"));
    EXPECT_EQ(ComLinkPath(0), "");
    EXPECT_EQ(ComLinkPath(-2), "");
    home.MapCom(4, "/dev/null");
    // Once a link exists, ComDevicePath returns the same path that ComLinkPath names.
    EXPECT_EQ(ComLinkPath(4), ComDevicePath(4));
}

TEST(ComDevicePathTest, OverrideComesFirstUntilRemoved)
{
    TestHome home;
    home.MapCom(3, "/dev/null");
    SetComDeviceOverride(3, "/dev/pts/99");
    SetComDeviceOverride(7, "/tmp/box");
    EXPECT_EQ(ComDevicePath(3), "/dev/pts/99");
    EXPECT_EQ(ComDevicePath(7), "/tmp/box");
    // An empty path removes an override. COM3 then falls back to its link, and COM7, having none,
    // to /dev/ttyS6.
    SetComDeviceOverride(3, "");
    SetComDeviceOverride(7, "");
    EXPECT_EQ(ComDevicePath(3), home.Path("dosdevices/com3"));
    EXPECT_EQ(ComDevicePath(7), "/dev/ttyS6");
}

}  // namespace
