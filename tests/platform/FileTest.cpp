/*
 * Tests the file wrappers in platform: handles from CreateFileForWrite and OpenFileForRead, reads
 * and writes with byte counts, sizes, rename, delete and existence checks, reading stored files
 * whole, and FileProblem's text on why a path can't be used. Each test works in a fresh TestHome
 * folder reached through FileTest::Path. A parameterised suite makes folders, FIFOs, a socket and
 * links to a device or to a FIFO, and checks under Promptly that each entry point refuses them.
 */
#include "platform/File.h"

#include "tests/support/OddEntries.h"
#include "tests/support/TestHome.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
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
    // 3000 bytes counting up from 0 and wrapping at 256, so a chunk out of place would show in the
    // comparison.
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
    // Reads of 1024 give 1024, 1024, then 3000 - 2048 = 952. A read at end of file still succeeds
    // and gives 0.
    const DWORD expectedChunks[] = {1024, 1024, 952, 0};
    for (DWORD expected : expectedChunks) {
        BYTE chunk[1024];
        // got starts at 99, so a read that leaves it unset shows up.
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
    // Size 0 on the new handle proves the old 16 bytes were cut off rather than overwritten in
    // place.
    EXPECT_EQ(GetFileSize(out), 0u);
    CloseFile(out);
    EXPECT_EQ(home.ReadFile("old.bin"), "");

    EXPECT_EQ(OpenFileForRead(Path("missing.bin").c_str()), nullptr);
    EXPECT_EQ(CreateFileForWrite(Path("no/such/dir.bin").c_str()), nullptr);
    DWORD count = 5;
    // A null handle makes ReadFile fail but still sets the count to 0. GetFileSize of null gives
    // all ones.
    EXPECT_FALSE(ReadFile(nullptr, &count, 1, &count));
    EXPECT_EQ(count, 0u);
    EXPECT_EQ(GetFileSize(nullptr), 0xFFFFFFFFu);
}

TEST_F(FileTest, RenameRefusesAnExistingTarget)
{
    home.WriteFile("tmp_upload.wcs", "new");
    home.WriteFile("taken.wcs", "old");
    // RenameFile will not overwrite, and a refused rename leaves both files as they were.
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
    // PathExists looks at the entry itself: a dangling symlink counts, while its missing target
    // does not.
    EXPECT_TRUE(PathExists(Path("dangling")));
    EXPECT_FALSE(PathExists(Path("nowhere")));

    EXPECT_TRUE(DeleteFile(Path("file").c_str()));
    EXPECT_FALSE(PathExists(Path("file")));
    // Deleting a file that is already gone reports false.
    EXPECT_FALSE(DeleteFile(Path("file").c_str()));
}

// One kind of entry that is not a regular file, with the exact text FileProblem gives for it.
struct NotAFile {
    const char* name;
    OddEntry entry;
    const char* problem;   // what FileProblem says about it
};

// gtest prints a failing case by its name.
void PrintTo(const NotAFile& c, std::ostream* os)
{
    *os << c.name;
}

class NotAFileTest : public FileTest, public testing::WithParamInterface<NotAFile> {};

// Nothing but a regular file becomes the file of a transfer or a stored file, and nothing of
// that kind is ever waited on or read without end.
TEST_P(NotAFileTest, IsRefusedAtOnceEverywhere)
{
    const NotAFile& c = GetParam();
    const std::string path = Path("entry");
    MakeOddEntry(path, c.entry);
    const std::string fifo = FifoOf(path, c.entry);

    EXPECT_EQ(Promptly([&] { return OpenFileForRead(path.c_str()); }, fifo), nullptr);
    EXPECT_EQ(Promptly([&] { return CreateFileForWrite(path.c_str()); }, fifo), nullptr);
    std::string text = "stale";
    // text starts non-empty to show that ReadStoredFile clears it when it refuses.
    EXPECT_EQ(Promptly([&] { return ReadStoredFile(path, &text); }, fifo), StoredFile::Unusable);
    EXPECT_EQ(text, "");
    // The message is the same whether or not the path is meant to be created.
    EXPECT_EQ(FileProblem(path.c_str(), false), c.problem);
    EXPECT_EQ(FileProblem(path.c_str(), true), c.problem);
    // Refusing an entry must not remove it.
    EXPECT_TRUE(PathExists(path));
}

INSTANTIATE_TEST_SUITE_P(
    Entries, NotAFileTest,
    testing::Values(NotAFile{"Folder", OddEntry::Folder, "is a folder, not a file"},
                    NotAFile{"Fifo", OddEntry::Fifo, "is a FIFO, not a file"},
                    NotAFile{"LinkToDevZero", OddEntry::LinkToZero, "is a device, not a file"},
                    NotAFile{"LinkToFifo", OddEntry::LinkToFifo, "is a FIFO, not a file"},
                    NotAFile{"Socket", OddEntry::Socket, "is a socket, not a file"}),
    [](const testing::TestParamInfo<NotAFile>& info) { return std::string(info.param.name); });

TEST_F(FileTest, StoredFilesAreReadWholeUpToTheirLimit)
{
    std::string text = "stale";
    EXPECT_EQ(ReadStoredFile(Path("missing"), &text), StoredFile::Missing);
    EXPECT_EQ(text, "");
    const std::string big(10000, 'z');
    // A symlink to a regular file is followed and read like the file itself.
    ASSERT_TRUE(ReplaceFileAtomically(Path("big"), big));
    EXPECT_EQ(ReadStoredFile(Path("big"), &text), StoredFile::Read);
    EXPECT_EQ(text, big);
    std::filesystem::create_symlink(Path("big"), Path("link"));
    EXPECT_EQ(ReadStoredFile(Path("link"), &text), StoredFile::Read);
    EXPECT_EQ(text, big);

    // Exactly STORED_FILE_LIMIT bytes are read. One byte more makes the file Unusable and empties
    // text.
    const std::string limit(STORED_FILE_LIMIT, 'l');
    ASSERT_TRUE(ReplaceFileAtomically(Path("limit"), limit));
    EXPECT_EQ(ReadStoredFile(Path("limit"), &text), StoredFile::Read);
    // Comparing with == inside EXPECT_TRUE keeps a failure from printing the long strings.
    EXPECT_TRUE(text == limit);
    ASSERT_TRUE(ReplaceFileAtomically(Path("over"), limit + "x"));
    EXPECT_EQ(ReadStoredFile(Path("over"), &text), StoredFile::Unusable);
    EXPECT_EQ(text, "");
}

TEST_F(FileTest, ProblemsOfUsableAndMissingFiles)
{
    home.WriteFile("file", "x");
    EXPECT_EQ(FileProblem(Path("file").c_str(), false), "");
    EXPECT_EQ(FileProblem(Path("file").c_str(), true), "");
    // A missing file that is to be read gives the system's ENOENT text.
    EXPECT_EQ(FileProblem(Path("missing").c_str(), false), std::strerror(ENOENT));
    // A file to be created only needs a folder to go into.
    EXPECT_EQ(FileProblem(Path("missing").c_str(), true), "");
    // Creating a file still needs its parent folder, so a missing folder gives ENOENT.
    EXPECT_EQ(FileProblem(Path("no/such/file").c_str(), true), std::strerror(ENOENT));
}

// Paths longer than the 260 characters of other systems, up to this one's own limit.
TEST_F(FileTest, LongPathsWork)
{
    const std::string path = home.DeepFolder(600) + "/image.bin";
    HFILE out = CreateFileForWrite(path.c_str());
    ASSERT_NE(out, nullptr);
    DWORD written = 0;
    EXPECT_TRUE(WriteFile(out, "long", 4, &written));
    CloseFile(out);
    HFILE in = OpenFileForRead(path.c_str());
    ASSERT_NE(in, nullptr);
    EXPECT_EQ(GetFileSize(in), 4u);
    CloseFile(in);
}

}  // namespace
