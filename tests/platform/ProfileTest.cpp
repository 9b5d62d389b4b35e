/*
 * Tests the INI reader and writer on Serial.ini in a fresh TestHome. GetPrivateProfileInt returns
 * the fallback for a missing file, section, key or empty value, and otherwise parses a signed
 * decimal prefix. WritePrivateProfileString changes one key while keeping every other line,
 * comment, blank line and line ending. Section and key names match without regard to case or
 * surrounding blanks. A write replaces the whole file but keeps its mode, and bad names or values
 * are refused before the file changes.
 */
#include "platform/Profile.h"

#include "tests/support/TestHome.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sys/stat.h>

using platform::GetPrivateProfileInt;
using platform::WritePrivateProfileString;

namespace {

class ProfileTest : public ::testing::Test {
protected:
    // Reads Serial.ini from the config folder. No test file holds 77, so getting it back means the
    // key was not found.
    unsigned Read(const char* section, const char* key, int fallback = 77)
    {
        return GetPrivateProfileInt(section, key, fallback, "Serial.ini");
    }

    TestHome home;
};

TEST_F(ProfileTest, MissingFileSectionOrKeyGivesTheDefault)
{
    EXPECT_EQ(Read("COM", "Id", 1), 1u);
    // A fallback of -1 comes back as unsigned all ones.
    EXPECT_EQ(Read("COM", "Id", -1), static_cast<unsigned>(-1));
    home.WriteFile("Serial.ini", "[Other]\nId=5\n[COM]\nBaudRate=9600\nEmpty=\n");
    EXPECT_EQ(Read("Missing", "Id"), 77u);
    EXPECT_EQ(Read("COM", "Id", 1), 1u);
    // An empty value counts as missing and gives the fallback, not 0.
    EXPECT_EQ(Read("COM", "Empty"), 77u);
    EXPECT_EQ(Read("COM", "BaudRate"), 9600u);
    EXPECT_EQ(Read("Other", "Id"), 5u);
}

TEST_F(ProfileTest, SectionAndKeyNamesMatchWithoutCaseOrBlanks)
{
    // Brackets, names and values may carry blanks, and case differs on both sides of the match.
    home.WriteFile("Serial.ini", "  [ com ]  \n BAUDRATE = 9600 \nparitycheck=1\n");
    EXPECT_EQ(Read("COM", "BaudRate"), 9600u);
    EXPECT_EQ(Read("Com", "ParityCheck"), 1u);
}

TEST_F(ProfileTest, ValuesReadAsSignedDecimals)
{
    struct Case {
        const char* text;
        unsigned expected;
    };
    // The parser takes an optional sign and the leading digits. "264abc" gives 264, and text with
    // no digits gives 0 rather than the fallback. "0x10" stops at the x and gives 0, and -5 wraps
    // to 4294967291.
    const Case cases[] = {
        {"42", 42},   {"-5", static_cast<unsigned>(-5)}, {"+7", 7}, {"264abc", 264},
        {"9600 baud", 9600}, {"abc", 0}, {"-", 0}, {"0x10", 0}, {"4294967295", 4294967295u},
        {"\t 12", 12},
    };
    for (const Case& c : cases) {
        home.WriteFile("Serial.ini", std::string("[COM]\nValue=") + c.text + "\n");
        EXPECT_EQ(Read("COM", "Value"), c.expected) << c.text;
    }
}

TEST_F(ProfileTest, WriteKeepsEveryOtherLineAndItsOrder)
{
    home.WriteFile("Serial.ini",
                   "; port of the box\n[Other]\nId=9\nnot a key\n\n[COM]\nId=1\nUnknown=x\n\n"
                   "[Last]\nA=1\n");
    // An existing key is replaced where it stands. A new key goes after its section's last key,
    // before the blank line. A new section is appended after a blank line.
    EXPECT_TRUE(WritePrivateProfileString("com", "ID", "3", "Serial.ini"));
    EXPECT_TRUE(WritePrivateProfileString("COM", "BaudRate", "9600", "Serial.ini"));
    EXPECT_TRUE(WritePrivateProfileString("New", "Key", "-5", "Serial.ini"));
    EXPECT_EQ(home.ReadFile("Serial.ini"),
              "; port of the box\n[Other]\nId=9\nnot a key\n\n[COM]\nId=3\nUnknown=x\n"
              "BaudRate=9600\n\n[Last]\nA=1\n\n[New]\nKey=-5\n");
    EXPECT_EQ(Read("COM", "Id"), 3u);
    EXPECT_EQ(Read("New", "Key"), static_cast<unsigned>(-5));
}

TEST_F(ProfileTest, WriteCreatesTheFileInTheConfigDir)
{
    // A missing file is created with no blank line before its first section.
    EXPECT_TRUE(WritePrivateProfileString("COM", "Id", "1", "Serial.ini"));
    EXPECT_TRUE(WritePrivateProfileString("COM", "BaudRate", "115200", "Serial.ini"));
    EXPECT_EQ(home.ReadFile("Serial.ini"), "[COM]\nId=1\nBaudRate=115200\n");

    // An absolute path is used as given and is not joined onto the config folder.
    std::string elsewhere = home.Path("sub.ini");
    EXPECT_TRUE(WritePrivateProfileString("COM", "Id", "4", elsewhere.c_str()));
    EXPECT_EQ(home.ReadFile("sub.ini"), "[COM]\nId=4\n");
}

TEST_F(ProfileTest, WriteKeepsWindowsLineEnds)
{
    // A file with CRLF line ends gets CRLF on its new lines too.
    home.WriteFile("Serial.ini", "[COM]\r\nId=1\r\n");
    EXPECT_TRUE(WritePrivateProfileString("COM", "Parity", "2", "Serial.ini"));
    EXPECT_EQ(home.ReadFile("Serial.ini"), "[COM]\r\nId=1\r\nParity=2\r\n");
    EXPECT_EQ(Read("COM", "Parity"), 2u);
}

TEST_F(ProfileTest, WriteReplacesTheFileAtomically)
{
    // A new inode after the write shows the file was replaced, and the mode 0600 was carried over.
    // Only Serial.ini remains, so no temporary file is left behind.
    home.WriteFile("Serial.ini", "[COM]\nId=1\n");
    ASSERT_EQ(chmod(home.Path("Serial.ini").c_str(), 0600), 0);
    struct stat before {};
    ASSERT_EQ(stat(home.Path("Serial.ini").c_str(), &before), 0);

    EXPECT_TRUE(WritePrivateProfileString("COM", "Id", "2", "Serial.ini"));

    struct stat after {};
    ASSERT_EQ(stat(home.Path("Serial.ini").c_str(), &after), 0);
    EXPECT_NE(before.st_ino, after.st_ino);
    EXPECT_EQ(after.st_mode & 07777, 0600u);
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(home.dir()))
        names.push_back(entry.path().filename().string());
    EXPECT_EQ(names, std::vector<std::string>{"Serial.ini"});
}

TEST_F(ProfileTest, WriteFailuresReportFalseAndLeaveTheFile)
{
    home.WriteFile("Serial.ini", "[COM]\nId=1\n");
    // A value with a newline, a key with '=', a section with ']' and a null section are all
    // refused, and the file stays unchanged.
    EXPECT_FALSE(WritePrivateProfileString("COM", "Id", "2\n[X]", "Serial.ini"));
    EXPECT_FALSE(WritePrivateProfileString("COM", "I=d", "2", "Serial.ini"));
    EXPECT_FALSE(WritePrivateProfileString("CO]M", "Id", "2", "Serial.ini"));
    EXPECT_FALSE(WritePrivateProfileString(nullptr, "Id", "2", "Serial.ini"));
    EXPECT_EQ(home.ReadFile("Serial.ini"), "[COM]\nId=1\n");

    // A missing folder, or a folder in place of the file, also makes the write fail. Reading that
    // folder gives the fallback.
    EXPECT_FALSE(WritePrivateProfileString("COM", "Id", "2", "/nonexistent-vizedo/Serial.ini"));
    std::filesystem::create_directory(home.Path("Dir.ini"));
    EXPECT_FALSE(WritePrivateProfileString("COM", "Id", "2", "Dir.ini"));
    EXPECT_EQ(GetPrivateProfileInt("COM", "Id", 8, "Dir.ini"), 8u);
}

}  // namespace
