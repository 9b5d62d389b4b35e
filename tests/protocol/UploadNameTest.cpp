/*
 * Checks that MakeSafeUploadName turns a name the box announces into a plain file name. Directory
 * parts behind '/' or '\' are dropped, and control bytes and leading dots are removed. A name left
 * empty or made only of dots becomes "upload.bin".
 */
#include "protocol/UploadName.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string SafeName(const std::string& announced, std::size_t outSize = 260)
{
    // Prefilled with 'X', so a missing terminator shows up as trailing X's.
    std::string out(outSize, 'X');
    MakeSafeUploadName(announced.c_str(), out.data(), outSize);
    return std::string(out.c_str());
}

TEST(UploadNameTest, AnnouncedNamesBecomePlainFileNames)
{
    struct {
        std::string announced;
        std::string safe;
    } const cases[] = {
        {"dump.wcs", "dump.wcs"},
        {"../../etc/passwd", "passwd"},
        {"/abs", "abs"},
        {"/etc/", "upload.bin"},
        {"..", "upload.bin"},
        {".", "upload.bin"},
        {"...", "upload.bin"},
        {".hidden", "hidden"},
        {"..\\..\\windows\\win.ini", "win.ini"},
        {"C:\\box\\dump.wcs", "dump.wcs"},
        {"a\x01" "b\x1F" "c\x7F" ".wcs", "abc.wcs"},
        {"\x01.hidden", "hidden"},
        {"\n\t", "upload.bin"},
        {"", "upload.bin"},
        {"name with blanks.bin", "name with blanks.bin"},
        {"caf\xC3\xA9.wcs", "caf\xC3\xA9.wcs"},
        {"a.b.c", "a.b.c"},
        {"dir/.", "upload.bin"},
        {"dir/..", "upload.bin"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.announced);
        EXPECT_EQ(SafeName(c.announced), c.safe);
    }
}

TEST(UploadNameTest, KeepsWithinTheOutputBuffer)
{
    // The output size counts the terminating NUL: 260 keeps 259 characters and 16 keeps 15.
    EXPECT_EQ(SafeName(std::string(300, 'a'), 260), std::string(259, 'a'));
    EXPECT_EQ(SafeName("abcdefghijklmnopqrstuvwxyz", 16), "abcdefghijklmno");
}

}  // namespace
