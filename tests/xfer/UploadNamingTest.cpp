#include "app/UploadNaming.h"
#include "tests/support/TestHome.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// A temporary folder, removed with everything in it at the end of the test.
class Scratch {
public:
    const std::string& dir() const { return m_home.dir(); }
    void Put(const std::string& name, const std::string& text = "x") const { m_home.WriteFile(name, text); }

private:
    TestHome m_home;
};

std::string Contents(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace

struct BinCase {
    const char* chosen;
    const char* expected;
};

class BinExtension : public testing::TestWithParam<BinCase> {};

TEST_P(BinExtension, FollowsTheFirstOccurrenceRule)
{
    EXPECT_EQ(WithBinExtension(GetParam().chosen), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Paths, BinExtension,
    testing::Values(BinCase{"/data/dump", "/data/dump.bin"},
                    BinCase{"/data/dump.bin", "/data/dump.bin"},
                    BinCase{"/data/dump.BIN", "/data/dump.BIN"},
                    BinCase{"/data/dump.Bin", "/data/dump.Bin"},
                    BinCase{"/data/dump.bIn", "/data/dump.bIn.bin"},
                    BinCase{"/a.bin/dump", "/a.bin/dump.bin"},
                    BinCase{"/x.bin.old", "/x.bin.old.bin"},
                    // Only the first occurrence of each form counts, even when another ends it.
                    BinCase{"/a.bin/dump.bin", "/a.bin/dump.bin.bin"},
                    BinCase{"/a.BIN/dump.bin", "/a.BIN/dump.bin"},
                    BinCase{"dump.bin.bin", "dump.bin.bin.bin"},
                    BinCase{".bin", ".bin"},
                    BinCase{"bin", "bin.bin"}));

struct NumberCase {
    const char* name;
    int n;
    const char* expected;
};

class Numbered : public testing::TestWithParam<NumberCase> {};

TEST_P(Numbered, SplitsAtTheLastDot)
{
    EXPECT_EQ(NumberedName(GetParam().name, GetParam().n), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Names, Numbered,
                         testing::Values(NumberCase{"log.txt", 2, "log(2).txt"},
                                         NumberCase{"a.b.c", 1, "a.b(1).c"},
                                         NumberCase{"dump", 1, "(1).dump"},
                                         NumberCase{".profile", 1, "(1).profile"},
                                         NumberCase{"name.", 3, "name(3)."},
                                         NumberCase{"x.y", 999, "x(999).y"}));

struct TargetCase {
    std::vector<std::string> present;   // a trailing '/' makes a folder
    const char* announced;
    const char* expected;               // relative to the folder; "" for none
};

class Target : public testing::TestWithParam<TargetCase> {};

TEST_P(Target, TakesTheFirstFreeName)
{
    Scratch folder;
    for (const std::string& entry : GetParam().present) {
        if (entry.ends_with("/"))
            fs::create_directory(folder.dir() + "/" + entry);
        else
            folder.Put(entry);
    }
    std::string expected = *GetParam().expected ? folder.dir() + "/" + GetParam().expected : "";
    EXPECT_EQ(ChooseUploadTarget(folder.dir(), GetParam().announced), expected);
}

INSTANTIATE_TEST_SUITE_P(
    Folders, Target,
    testing::Values(TargetCase{{}, "log.txt", "log.txt"},
                    TargetCase{{"log.txt", "log(1).txt"}, "log.txt", "log(2).txt"},
                    TargetCase{{"log.txt", "log(2).txt"}, "log.txt", "log(1).txt"},
                    TargetCase{{"a.b.c"}, "a.b.c", "a.b(1).c"},
                    TargetCase{{"dump"}, "dump", "(1).dump"},
                    TargetCase{{"log.txt/"}, "log.txt", "log(1).txt"},
                    // Matched literally, never as a pattern.
                    TargetCase{{"log1.txt"}, "log?.txt", "log?.txt"},
                    TargetCase{{"abc"}, "*", "*"},
                    // The box cannot place a file outside the folder.
                    TargetCase{{}, "../escape.txt", "escape.txt"},
                    TargetCase{{}, "/etc/passwd", "passwd"},
                    TargetCase{{}, "sub\\..\\x.wcs", "x.wcs"},
                    TargetCase{{}, "..", ""},
                    TargetCase{{}, "dir/", ""},
                    TargetCase{{}, "", ""}));

TEST(UploadTarget, NoneWhenAllNumberedNamesAreTaken)
{
    Scratch folder;
    folder.Put("log.txt");
    for (int n = 1; n <= UPLOAD_NUMBER_LIMIT; ++n)
        folder.Put(NumberedName("log.txt", n));
    EXPECT_EQ(ChooseUploadTarget(folder.dir(), "log.txt"), "");
    fs::remove(folder.dir() + "/log(999).txt");
    EXPECT_EQ(ChooseUploadTarget(folder.dir(), "log.txt"), folder.dir() + "/log(999).txt");
}

TEST(UploadTarget, DanglingLinkCountsAsTaken)
{
    Scratch folder;
    fs::create_symlink(folder.dir() + "/nowhere", folder.dir() + "/log.txt");
    EXPECT_TRUE(UploadFileExists(folder.dir(), "log.txt"));
    EXPECT_EQ(ChooseUploadTarget(folder.dir(), "log.txt"), folder.dir() + "/log(1).txt");
}

TEST(SaveUpload, RenamesTheTemporaryFileAndKeepsExistingOnes)
{
    Scratch folder;
    folder.Put("log.txt", "old");
    folder.Put(UPLOAD_TEMP_NAME, "new data");
    EXPECT_EQ(SaveUpload(folder.dir(), "log.txt"), folder.dir() + "/log(1).txt");
    EXPECT_EQ(Contents(folder.dir() + "/log(1).txt"), "new data");
    EXPECT_EQ(Contents(folder.dir() + "/log.txt"), "old");
    EXPECT_FALSE(fs::exists(folder.dir() + "/" + UPLOAD_TEMP_NAME));
}

TEST(SaveUpload, UnusableNameKeepsTheDataInTheTemporaryFile)
{
    Scratch folder;
    folder.Put(UPLOAD_TEMP_NAME, "data");
    EXPECT_EQ(SaveUpload(folder.dir(), ".."), "");
    EXPECT_EQ(Contents(folder.dir() + "/" + UPLOAD_TEMP_NAME), "data");
}

TEST(SaveUpload, AnnouncedTemporaryNameGetsNumbered)
{
    Scratch folder;
    folder.Put(UPLOAD_TEMP_NAME, "data");
    EXPECT_EQ(SaveUpload(folder.dir(), UPLOAD_TEMP_NAME), folder.dir() + "/tmp_upload(1).wcs");
    EXPECT_EQ(Contents(folder.dir() + "/tmp_upload(1).wcs"), "data");
}

TEST(DiscardUpload, DeletesOnlyTheTemporaryFile)
{
    Scratch folder;
    folder.Put(UPLOAD_TEMP_NAME);
    folder.Put("log.txt");
    EXPECT_TRUE(DiscardUpload(folder.dir()));
    EXPECT_FALSE(fs::exists(folder.dir() + "/" + UPLOAD_TEMP_NAME));
    EXPECT_TRUE(fs::exists(folder.dir() + "/log.txt"));
    EXPECT_FALSE(DiscardUpload(folder.dir()));
}
