/*
 * Tests the naming rules used when saving uploads. WithBinExtension keeps a path only when the
 * first occurrence of ".bin", ".BIN" or ".Bin" ends it, and otherwise appends ".bin". NumberedName
 * puts "(n)" before the last dot. ChooseUploadTarget drops any directory part of the announced
 * name and takes the lowest free name among the name and its numbered forms. SaveUpload moves
 * UPLOAD_TEMP_NAME to that target; when it cannot, it moves the data to a free numbered form of
 * the temporary name and reports the reason. UnnamedUploadMessage turns that outcome into text.
 */
#include "app/UploadNaming.h"
#include "tests/support/TestHome.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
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
    // Writes a file into the scratch folder, with "x" as its default contents.
    void Put(const std::string& name, const std::string& text = "x") const { m_home.WriteFile(name, text); }

private:
    TestHome m_home;
};

// Returns the whole file as bytes, or an empty string when the file cannot be opened, since the
// iterator of a failed stream starts at its end.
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
    // "/data/dump.bIn" gets ".bin" appended, because the rule matches only the three listed
    // spellings.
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
    // "dump" has no dot, so the number comes first: "(1).dump".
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
    // Keeps a trailing '/', which turns the entry into a folder instead of a file.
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
    // An empty expected string means that no target is chosen; any other is a full path in the
    // scratch folder.
    std::string expected = *GetParam().expected ? folder.dir() + "/" + GetParam().expected : "";
    // One case takes "log(1).txt" while "log(2).txt" also exists, which shows the search takes the
    // lowest free number rather than the one after the highest.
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
    // All numbered forms up to UPLOAD_NUMBER_LIMIT are taken, so no target is given.
    EXPECT_EQ(ChooseUploadTarget(folder.dir(), "log.txt"), "");
    fs::remove(folder.dir() + "/log(999).txt");
    // Once "log(999).txt" is freed it is chosen, so the search reaches "log(999).txt", the 999th
    // numbered form, when every lower number is taken.
    EXPECT_EQ(ChooseUploadTarget(folder.dir(), "log.txt"), folder.dir() + "/log(999).txt");
}

TEST(UploadTarget, DanglingLinkCountsAsTaken)
{
    Scratch folder;
    // The link points at nothing, yet its own name still blocks log.txt.
    fs::create_symlink(folder.dir() + "/nowhere", folder.dir() + "/log.txt");
    EXPECT_TRUE(UploadFileExists(folder.dir(), "log.txt"));
    EXPECT_EQ(ChooseUploadTarget(folder.dir(), "log.txt"), folder.dir() + "/log(1).txt");
}

TEST(SaveUpload, RenamesTheTemporaryFileAndKeepsExistingOnes)
{
    Scratch folder;
    folder.Put("log.txt", "old");
    folder.Put(UPLOAD_TEMP_NAME, "new data");
    // ExpectedUploadPath predicts the same path that SaveUpload then uses.
    EXPECT_EQ(ExpectedUploadPath(folder.dir(), "log.txt"), folder.dir() + "/log(1).txt");
    const SavedUpload saved = SaveUpload(folder.dir(), "log.txt");
    EXPECT_EQ(saved.path, folder.dir() + "/log(1).txt");
    EXPECT_EQ(saved.problem, "");
    EXPECT_EQ(Contents(folder.dir() + "/log(1).txt"), "new data");
    EXPECT_EQ(Contents(folder.dir() + "/log.txt"), "old");
    EXPECT_FALSE(fs::exists(folder.dir() + "/" + UPLOAD_TEMP_NAME));
}

TEST(SaveUpload, AnnouncedTemporaryNameGetsNumbered)
{
    Scratch folder;
    folder.Put(UPLOAD_TEMP_NAME, "data");
    const SavedUpload saved = SaveUpload(folder.dir(), UPLOAD_TEMP_NAME);
    // The temporary file holds the announced name, so the announced name is numbered.
    EXPECT_EQ(saved.path, folder.dir() + "/tmp_upload(1).wcs");
    EXPECT_EQ(saved.problem, "");
    EXPECT_EQ(Contents(folder.dir() + "/tmp_upload(1).wcs"), "data");
}

struct UnnamedCase {
    const char* name;
    std::string announced;
    std::vector<std::string> present;   // entries in the folder beside the temporary file
    std::string problem;
    std::string kept;                   // where the data go
};

class SaveUploadUnnamed : public testing::TestWithParam<UnnamedCase> {};

// A name that cannot be taken: the data move out of the way of the next upload, which would
// truncate tmp_upload.wcs, to a numbered form of its name that nothing else writes; the
// reason is the system's. (Tests run as root, which ignores a folder's write permission, so
// the rename is made to fail by a name too long for the file system.)
TEST_P(SaveUploadUnnamed, MovesTheDataOutOfTheNextUploadsWay)
{
    // Each case fills the folder with "older" files, then checks that only the temporary file's
    // data moved.
    const UnnamedCase& c = GetParam();
    Scratch folder;
    for (const std::string& entry : c.present)
        folder.Put(entry, "older");
    folder.Put(UPLOAD_TEMP_NAME, "data");
    const SavedUpload saved = SaveUpload(folder.dir(), c.announced);
    EXPECT_EQ(saved.problem, c.problem);
    EXPECT_EQ(saved.path, folder.dir() + "/" + c.kept);
    EXPECT_EQ(Contents(folder.dir() + "/" + c.kept), "data");
    EXPECT_FALSE(fs::exists(folder.dir() + "/" + UPLOAD_TEMP_NAME));
    for (const std::string& entry : c.present)
        EXPECT_EQ(Contents(folder.dir() + "/" + entry), "older") << entry;
    EXPECT_EQ(UnnamedUploadMessage(c.announced, saved),
              "The upload could not be named \"" + c.announced + "\": " + c.problem +
                  ".\nThe data are in " + folder.dir() + "/" + c.kept + ".");
}

// Returns the name followed by every numbered form, UPLOAD_NUMBER_LIMIT + 1 names in all.
std::vector<std::string> AllNumbered(const std::string& name)
{
    std::vector<std::string> names = {name};
    for (int n = 1; n <= UPLOAD_NUMBER_LIMIT; ++n)
        names.push_back(NumberedName(name, n));
    return names;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SaveUploadUnnamed,
    testing::Values(
        UnnamedCase{"NameTooLong", std::string(300, 'n') + ".bin", {}, std::strerror(ENAMETOOLONG),
                    "tmp_upload(1).wcs"},
        UnnamedCase{"NumberedFormTaken", std::string(300, 'n'), {"tmp_upload(1).wcs"},
                    std::strerror(ENAMETOOLONG), "tmp_upload(2).wcs"},
        UnnamedCase{"NoUsableName", "..", {}, "the box announced no usable file name",
                    "tmp_upload(1).wcs"},
        UnnamedCase{"EveryNumberTaken", "a.log", AllNumbered("a.log"),
                    "a(1).log to a(999).log are all taken", "tmp_upload(1).wcs"}),
    [](const testing::TestParamInfo<UnnamedCase>& info) { return info.param.name; });

// Should even the numbered names be out of reach, the message says the data are still in the
// temporary file and that the next upload overwrites it.
TEST(SaveUpload, DataLeftInTheTemporaryFileAreToldToBeMoved)
{
    // The folder is never created: only the message is built from a SavedUpload given by hand.
    const std::string folder = "/d/up";
    // The path is the temporary file itself, which is what adds the warning about the next upload.
    const SavedUpload saved{folder + "/" + UPLOAD_TEMP_NAME, "Read-only file system"};
    EXPECT_EQ(UnnamedUploadMessage("log.txt", saved),
              "The upload could not be named \"log.txt\": Read-only file system.\n"
              "The data are in /d/up/tmp_upload.wcs.\n"
              "Move it before the next upload, which overwrites it.");
}

TEST(DiscardUpload, DeletesOnlyTheTemporaryFile)
{
    Scratch folder;
    folder.Put(UPLOAD_TEMP_NAME);
    folder.Put("log.txt");
    // It returns true when it has deleted the temporary file and false when there was none to
    // delete.
    EXPECT_TRUE(DiscardUpload(folder.dir()));
    EXPECT_FALSE(fs::exists(folder.dir() + "/" + UPLOAD_TEMP_NAME));
    EXPECT_TRUE(fs::exists(folder.dir() + "/log.txt"));
    EXPECT_FALSE(DiscardUpload(folder.dir()));
}
