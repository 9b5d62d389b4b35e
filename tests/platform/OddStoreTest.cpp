// Something other than a small regular file where "Serial.ini" or "registry.reg" should be.
#include "platform/File.h"
#include "platform/Profile.h"
#include "platform/Registry.h"

#include "tests/support/OddEntries.h"
#include "tests/support/TestHome.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace platform;

namespace {

constexpr const char* KEY = "HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Vizedo";

struct OddStore {
    const char* name;
    OddEntry entry;
};

void PrintTo(const OddStore& c, std::ostream* os)
{
    *os << c.name;
}

// Identifies an entry, so that a test can tell it was left as it was.
struct Identity {
    ino_t inode = 0;
    mode_t mode = 0;
    bool operator==(const Identity&) const = default;
};

Identity IdentityOf(const std::string& path)
{
    struct stat st {};
    EXPECT_EQ(lstat(path.c_str(), &st), 0) << path;
    return {st.st_ino, st.st_mode};
}

class OddStoreTest : public testing::TestWithParam<OddStore> {
protected:
    TestHome home;
};

// Reads give the defaults at once; writes fail and leave the entry as the user made it.
TEST_P(OddStoreTest, CountsAsMissingAndIsNeverReplaced)
{
    const OddStore& c = GetParam();
    const std::string ini = home.Path("Serial.ini");
    const std::string reg = home.Path("registry.reg");
    MakeOddEntry(ini, c.entry);
    MakeOddEntry(reg, c.entry);
    const Identity iniBefore = IdentityOf(ini);
    const Identity regBefore = IdentityOf(reg);

    EXPECT_EQ(Promptly([] { return GetPrivateProfileInt("COM", "Id", 1, "Serial.ini"); },
                       FifoOf(ini, c.entry)),
              1u);
    DWORD size = 4;
    BYTE data[4] = {};
    EXPECT_EQ(Promptly([&] { return RegQueryValue(KEY, "Mode", nullptr, data, &size); },
                       FifoOf(reg, c.entry)),
              1);
    EXPECT_FALSE(Promptly([] { return WritePrivateProfileString("COM", "Id", "3", "Serial.ini"); },
                          FifoOf(ini, c.entry)));
    EXPECT_EQ(Promptly([&] { return RegSetValue(KEY, "Mode", REG_SZ, data, 4); }, FifoOf(reg, c.entry)),
              1);
    EXPECT_EQ(IdentityOf(ini), iniBefore);
    EXPECT_EQ(IdentityOf(reg), regBefore);
}

INSTANTIATE_TEST_SUITE_P(
    Entries, OddStoreTest,
    testing::Values(OddStore{"Fifo", OddEntry::Fifo}, OddStore{"LinkToDevZero", OddEntry::LinkToZero},
                    OddStore{"LinkToFifo", OddEntry::LinkToFifo}, OddStore{"Folder", OddEntry::Folder},
                    OddStore{"Oversized", OddEntry::Oversized}),
    [](const testing::TestParamInfo<OddStore>& info) { return std::string(info.param.name); });

}  // namespace
