/*
 * Creates a unique temporary folder with mkdtemp and a sibling folder named after it with a -locks
 * suffix. It points VIZEDO_HOME and VIZEDO_LOCK_DIR at them and remembers any earlier values. The
 * destructor restores both variables in reverse order and removes both folders. The other methods
 * build things inside the folder: COM mappings as symlinks under dosdevices, plain files, and deep
 * folders.
 */
#include "tests/support/TestHome.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

TestHome::TestHome()
{
    char tmpl[] = "/tmp/vizedo-test-XXXXXX";
    char* made = mkdtemp(tmpl);
    // On failure m_dir stays empty, so the destructor does nothing and the environment is left
    // untouched.
    if (made == nullptr) {
        ADD_FAILURE() << "mkdtemp failed";
        return;
    }
    m_dir = made;
    // lockDir() is derived from m_dir, so it can only be used once m_dir is set.
    std::filesystem::create_directory(lockDir());
    Set(&m_home, m_dir);
    Set(&m_locks, lockDir());
}

TestHome::~TestHome()
{
    if (m_dir.empty())
        return;
    Restore(m_locks);
    Restore(m_home);
    std::error_code ec;
    std::filesystem::remove_all(m_dir, ec);
    std::filesystem::remove_all(lockDir(), ec);
}

void TestHome::Set(Override* o, const std::string& value)
{
    // The value is copied before setenv runs, because the pointer getenv returned may not survive
    // a later setenv.
    if (const char* previous = std::getenv(o->name)) {
        o->previous = previous;
        o->hadPrevious = true;
    }
    setenv(o->name, value.c_str(), 1);
}

void TestHome::Restore(const Override& o)
{
    if (o.hadPrevious)
        setenv(o.name, o.previous.c_str(), 1);
    else
        unsetenv(o.name);
}

void TestHome::MapCom(int n, const std::string& device) const
{
    std::filesystem::create_directories(m_dir + "/dosdevices");
    std::string link = m_dir + "/dosdevices/com" + std::to_string(n);
    std::error_code ec;
    // Removing the link first lets a test map the same COM number again, since create_symlink
    // fails on an existing path. The error code means a missing link is no failure.
    std::filesystem::remove(link, ec);
    std::filesystem::create_symlink(device, link);
}

void TestHome::WriteFile(const std::string& name, const std::string& text) const
{
    std::ofstream out(Path(name), std::ios::binary | std::ios::trunc);
    out << text;
}

std::string TestHome::DeepFolder(std::size_t length) const
{
    std::string folder = m_dir;
    // Segments of 101 characters are added until the length is reached. For example, a
    // 23-character m_dir and a length of 300 take three segments, giving 326 characters.
    while (folder.size() < length)
        folder += "/" + std::string(100, 'd');
    std::filesystem::create_directories(folder);
    return folder;
}

std::string TestHome::ReadFile(const std::string& name) const
{
    return ReadText(Path(name));
}

std::string TestHome::PtyLockFile(const std::string& slavePath) const
{
    const std::string prefix = "/dev/pts/";
    // rfind(prefix, 0) returns 0 only when the path starts with the prefix. So /dev/pts/5 gives
    // LCK..pts_5 inside lockDir().
    EXPECT_EQ(slavePath.rfind(prefix, 0), 0u) << slavePath;
    return lockDir() + "/LCK..pts_" + slavePath.substr(prefix.size());
}

std::string ReadText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}
