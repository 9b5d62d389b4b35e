#include "platform/File.h"

#include "tests/support/TestHome.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <numeric>
#include <vector>

using namespace platform;

namespace {

class FileTest : public ::testing::Test {
protected:
    std::string Path(const char* name) const { return home.Path(name); }

    TestHome home;
};

TEST_F(FileTest, WrittenBytesReadBackInChunks)
{
    std::vector<BYTE> bytes(3000);
    std::iota(bytes.begin(), bytes.end(), BYTE{0});
    HFILE out = CreateFileForWrite(Path("a.bin").c_str());
    ASSERT_NE(out, nullptr);
    DWORD written = 0;
    EXPECT_TRUE(WriteFile(out, bytes.data(), 3000, &written));
    EXPECT_EQ(written, 3000u);
    CloseFile(out);

    HFILE in = OpenFileForRead(Path("a.bin").c_str());
    ASSERT_NE(in, nullptr);
    EXPECT_EQ(GetFileSize(in), 3000u);
    std::vector<BYTE> back;
    const DWORD expectedChunks[] = {1024, 1024, 952, 0};
    for (DWORD expected : expectedChunks) {
        BYTE chunk[1024];
        DWORD got = 99;
        EXPECT_TRUE(ReadFile(in, chunk, sizeof chunk, &got));
        EXPECT_EQ(got, expected);
        back.insert(back.end(), chunk, chunk + got);
    }
    CloseFile(in);
    EXPECT_EQ(back, bytes);
}

TEST_F(FileTest, CreateTruncatesAndOpenOfMissingFails)
{
    home.WriteFile("old.bin", "previous content");
    HFILE out = CreateFileForWrite(Path("old.bin").c_str());
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(GetFileSize(out), 0u);
    CloseFile(out);
    EXPECT_EQ(home.ReadFile("old.bin"), "");

    EXPECT_EQ(OpenFileForRead(Path("missing.bin").c_str()), nullptr);
    EXPECT_EQ(CreateFileForWrite(Path("no/such/dir.bin").c_str()), nullptr);
    DWORD count = 5;
    EXPECT_FALSE(ReadFile(nullptr, &count, 1, &count));
    EXPECT_EQ(count, 0u);
    EXPECT_EQ(GetFileSize(nullptr), 0xFFFFFFFFu);
}

TEST_F(FileTest, RenameRefusesAnExistingTarget)
{
    home.WriteFile("tmp_upload.wcs", "new");
    home.WriteFile("taken.wcs", "old");
    EXPECT_FALSE(RenameFile(Path("tmp_upload.wcs").c_str(), Path("taken.wcs").c_str()));
    EXPECT_EQ(home.ReadFile("taken.wcs"), "old");
    EXPECT_EQ(home.ReadFile("tmp_upload.wcs"), "new");

    EXPECT_TRUE(RenameFile(Path("tmp_upload.wcs").c_str(), Path("free.wcs").c_str()));
    EXPECT_EQ(home.ReadFile("free.wcs"), "new");
    EXPECT_FALSE(PathExists(Path("tmp_upload.wcs")));
}

TEST_F(FileTest, PathExistsForEveryKindOfEntryAndDeleteRemovesFiles)
{
    home.WriteFile("file", "x");
    std::filesystem::create_directory(Path("dir"));
    std::filesystem::create_symlink(Path("nowhere"), Path("dangling"));
    EXPECT_TRUE(PathExists(Path("file")));
    EXPECT_TRUE(PathExists(Path("dir")));
    EXPECT_TRUE(PathExists(Path("dangling")));
    EXPECT_FALSE(PathExists(Path("nowhere")));

    EXPECT_TRUE(DeleteFile(Path("file").c_str()));
    EXPECT_FALSE(PathExists(Path("file")));
    EXPECT_FALSE(DeleteFile(Path("file").c_str()));
}

TEST_F(FileTest, WholeFileReadsTreatMissingAsEmpty)
{
    std::string text = "stale";
    EXPECT_TRUE(ReadWholeFile(Path("missing"), &text));
    EXPECT_EQ(text, "");
    std::string big(10000, 'z');
    ASSERT_TRUE(ReplaceFileAtomically(Path("big"), big));
    EXPECT_TRUE(ReadWholeFile(Path("big"), &text));
    EXPECT_EQ(text, big);
    std::filesystem::create_directory(Path("dir"));
    EXPECT_FALSE(ReadWholeFile(Path("dir"), &text));
}

}  // namespace
