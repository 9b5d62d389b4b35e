/*
 * Tests the registry emulation stored as a REGEDIT4 export file, registry.reg, in the config
 * folder. RegSetValue and RegQueryValue return 0 on success and 1 on failure, and key and value
 * names match without regard to case. Query and SetInt wrap both calls for the one key under test,
 * with 8-byte and 4-byte buffers. A write rewrites the file and keeps unknown keys, values, forms
 * and comments. A corrupt file reads as if the value were absent and keeps its lines when written
 * over.
 */
#include "platform/Registry.h"

#include "tests/support/TestHome.h"

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <string>
#include <vector>

using platform::REG_BINARY;
using platform::REG_DWORD;
using platform::REG_SZ;
using platform::RegQueryValue;
using platform::RegSetValue;

namespace {

constexpr const char* KEY = "HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Vizedo";
constexpr const char* KEY_LINE = "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Vizedo]";

// The result and outputs of one RegQueryValue. The 8 bytes of data cover every value these tests
// read.
struct Stored {
    int result = -1;
    DWORD type = 0;
    DWORD size = 0;
    std::array<BYTE, 8> data{};
};

// room is passed in as the buffer size and holds the value's size afterwards.
Stored Query(const char* name, DWORD room = 8, const char* key = KEY)
{
    Stored out;
    out.size = room;
    out.result = RegQueryValue(key, name, &out.type, out.data.data(), &out.size);
    return out;
}

// Stores four bytes, as REG_SZ by default, even though they are binary.
int SetInt(const char* name, std::array<BYTE, 4> bytes, DWORD type = REG_SZ)
{
    return RegSetValue(KEY, name, type, bytes.data(), 4);
}

std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::size_t start = 0;
    // Splits on '\n'. A trailing newline yields a final empty line, and text without one still
    // gives its last part.
    for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
        lines.push_back(text.substr(start, end - start));
    lines.push_back(text.substr(start));
    return lines;
}

class RegistryTest : public ::testing::Test {
protected:
    TestHome home;
};

TEST_F(RegistryTest, RawBytesOfRegSzRoundTripInExportForm)
{
    // Raw bytes under REG_SZ are written as hex(1), so 0x00 and 0xff survive. A new file gets the
    // REGEDIT4 header, a blank line and the key line.
    ASSERT_EQ(SetInt("Program_Comm_SKIN", {0x02, 0x00, 0x00, 0x00}), 0);
    ASSERT_EQ(SetInt("Program_Comm_Mode", {0xff, 0x80, 0x00, 0x7f}), 0);
    EXPECT_EQ(home.ReadFile("registry.reg"),
              std::string("REGEDIT4\n\n") + KEY_LINE + "\n"
                  "\"Program_Comm_SKIN\"=hex(1):02,00,00,00\n"
                  "\"Program_Comm_Mode\"=hex(1):ff,80,00,7f\n");

    // The key and value name given in another case still find the value, and room 4 is exactly
    // enough.
    Stored mode = Query("program_comm_mode", 4, "hkey_local_machine\\software\\microsoft\\VIZEDO");
    EXPECT_EQ(mode.result, 0);
    EXPECT_EQ(mode.type, REG_SZ);
    EXPECT_EQ(mode.size, 4u);
    EXPECT_EQ((std::array<BYTE, 4>{mode.data[0], mode.data[1], mode.data[2], mode.data[3]}),
              (std::array<BYTE, 4>{0xff, 0x80, 0x00, 0x7f}));
}

TEST_F(RegistryTest, SettingAgainReplacesTheValueInPlace)
{
    ASSERT_EQ(SetInt("Program_Comm_Mode", {1, 0, 0, 0}), 0);
    ASSERT_EQ(SetInt("Program_Comm_SKIN", {2, 0, 0, 0}), 0);
    // Setting the value under a differently cased name replaces its line in place, with the new
    // spelling and type hex(3).
    ASSERT_EQ(SetInt("PROGRAM_COMM_MODE", {0, 1, 0, 0}, REG_BINARY), 0);
    EXPECT_EQ(home.ReadFile("registry.reg"),
              std::string("REGEDIT4\n\n") + KEY_LINE + "\n"
                  "\"PROGRAM_COMM_MODE\"=hex(3):00,01,00,00\n"
                  "\"Program_Comm_SKIN\"=hex(1):02,00,00,00\n");
    Stored mode = Query("Program_Comm_Mode");
    EXPECT_EQ(mode.type, REG_BINARY);
    EXPECT_EQ(mode.data[1], 1);
}

TEST_F(RegistryTest, MissingKeyOrValueOrTooSmallRoomGivesOne)
{
    // Gives 1 for an empty store, an unknown value, an unknown key, and room 3 for a 4-byte value.
    // In that last case size reports the 4 bytes needed and the buffer is left untouched.
    EXPECT_EQ(Query("Program_Comm_SKIN").result, 1);
    ASSERT_EQ(SetInt("Program_Comm_SKIN", {2, 0, 0, 0}), 0);
    EXPECT_EQ(Query("Program_Comm_Mode").result, 1);
    EXPECT_EQ(Query("Program_Comm_SKIN", 8, "HKEY_LOCAL_MACHINE\\SOFTWARE\\Other").result, 1);
    Stored small = Query("Program_Comm_SKIN", 3);
    EXPECT_EQ(small.result, 1);
    EXPECT_EQ(small.size, 4u);
    EXPECT_EQ(small.data[0], 0);
}

TEST_F(RegistryTest, UnknownKeysValuesAndFormsAreKept)
{
    const std::string original =
        "REGEDIT4\n\n"
        "[HKEY_CURRENT_USER\\Software\\Other]\n"
        "\"Text\"=\"a \\\"quoted\\\" word\"\n\n"
        + std::string(KEY_LINE) + "\n"
        "\"Count\"=dword:0000012c\n"
        "\"Blob\"=hex:01,02,\\\n"
        "  03,04\n"
        "\"Name\"=\"COM3\"\n"
        "@=hex(7):41,00\n"
        "; a comment\n\n"
        "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Later]\n"
        "\"X\"=hex(1):01\n";
    home.WriteFile("registry.reg", original);

    // dword:0000012c comes back little-endian as 2c 01 00 00.
    Stored count = Query("Count");
    EXPECT_EQ(count.result, 0);
    EXPECT_EQ(count.type, REG_DWORD);
    EXPECT_EQ((std::array<BYTE, 4>{count.data[0], count.data[1], count.data[2], count.data[3]}),
              (std::array<BYTE, 4>{0x2c, 0x01, 0, 0}));
    // A hex line continued with a backslash is joined, so Blob is 4 bytes.
    Stored blob = Query("Blob");
    EXPECT_EQ(blob.size, 4u);
    EXPECT_EQ(blob.data[3], 0x04);
    Stored name = Query("Name");
    EXPECT_EQ(name.type, REG_SZ);
    // A quoted string comes back with its terminating zero, so COM3 takes 5 bytes.
    EXPECT_EQ(name.size, 5u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(name.data.data())), "COM3");
    // A null name reads the default value, written as @. Its hex(7) form gives type 7.
    Stored defaultValue = Query(nullptr);
    EXPECT_EQ(defaultValue.type, 7u);

    ASSERT_EQ(SetInt("Program_Comm_SKIN", {1, 0, 0, 0}), 0);
    std::string expected = original;
    // A new value goes at the end of its key's block, after the comment and before the blank line
    // and the next key. Everything else stays byte for byte. 12 is the length of "; a comment\n".
    expected.insert(expected.find("; a comment\n") + 12,
                    "\"Program_Comm_SKIN\"=hex(1):01,00,00,00\n");
    EXPECT_EQ(home.ReadFile("registry.reg"), expected);
}

TEST_F(RegistryTest, CorruptFilesAreToleratedAndKept)
{
    // Each text reads as if the value were absent and is then written over. The result must start
    // with REGEDIT4, hold the new value and keep every line that did not define Program_Comm_SKIN.
    const std::string corrupt[] = {
        "",
        "garbage \x01\x02\xff\n\n[",
        "REGEDIT4\n[unterminated\n\"Program_Comm_SKIN\"=hex(1):02,00,00,00\n",
        "REGEDIT4\n\"Program_Comm_SKIN\"=hex(1):02,00,00,00\n",
        std::string("REGEDIT4\n") + KEY_LINE + "\n\"Program_Comm_SKIN\"=hex(1):0,zz\n",
        std::string("REGEDIT4\n") + KEY_LINE + "\n\"Program_Comm_SKIN\"=hex(ffffffffff):00\n",
        std::string("REGEDIT4\n") + KEY_LINE + "\n\"Program_Comm_SKIN=hex(1):02\n\\\n",
        std::string("REGEDIT4\n") + KEY_LINE + "\n\"Program_Comm_SKIN\"=dword:1234567890\n",
        // Lines that ask for a continuation must not swallow what a write puts after them.
        "P\\\\",
        "REGEDIT4\n\nP\\\\\n\n",
        std::string("REGEDIT4\n") + KEY_LINE + "\n\"Program_Comm_Mode\"=hex(1):01,00,00,00\nnoise\\",
    };
    for (const std::string& text : corrupt) {
        home.WriteFile("registry.reg", text);
        EXPECT_EQ(Query("Program_Comm_SKIN").result, 1) << text;
        ASSERT_EQ(SetInt("Program_Comm_SKIN", {9, 0, 0, 0}), 0) << text;
        Stored skin = Query("Program_Comm_SKIN");
        EXPECT_EQ(skin.result, 0) << text;
        EXPECT_EQ(skin.data[0], 9) << text;
        std::string now = home.ReadFile("registry.reg");
        EXPECT_EQ(now.rfind("REGEDIT4\n", 0), 0u) << now;
        // Lines that define the value being set may be replaced, so they are left out of the
        // check.
        for (const std::string& line : Lines(text)) {
            if (line.rfind("\"Program_Comm_SKIN\"", 0) != 0) {
                EXPECT_NE(now.find(line), std::string::npos) << line;
            }
        }
    }
}

TEST_F(RegistryTest, WritesFailCleanly)
{
    // A name with a newline, or null data, is refused before any file is made.
    EXPECT_EQ(RegSetValue(KEY, "Bad\nName", REG_SZ, "abcd", 4), 1);
    EXPECT_EQ(RegSetValue(KEY, "Program_Comm_SKIN", REG_SZ, nullptr, 4), 1);
    EXPECT_FALSE(std::filesystem::exists(home.Path("registry.reg")));
    // A folder in the way of the file cannot be read or replaced.
    std::filesystem::create_directory(home.Path("registry.reg"));
    // Both the write and the read give 1 while the folder is there.
    EXPECT_EQ(SetInt("Program_Comm_SKIN", {1, 0, 0, 0}), 1);
    EXPECT_EQ(Query("Program_Comm_SKIN").result, 1);
}

}  // namespace
