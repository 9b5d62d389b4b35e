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
    if (made == nullptr) {
        ADD_FAILURE() << "mkdtemp failed";
        return;
    }
    m_dir = made;
    if (const char* prev = std::getenv("VIZEDO_HOME")) {
        m_previous = prev;
        m_hadPrevious = true;
    }
    setenv("VIZEDO_HOME", m_dir.c_str(), 1);
}

TestHome::~TestHome()
{
    if (m_hadPrevious)
        setenv("VIZEDO_HOME", m_previous.c_str(), 1);
    else
        unsetenv("VIZEDO_HOME");
    std::error_code ec;
    std::filesystem::remove_all(m_dir, ec);
}

void TestHome::MapCom(int n, const std::string& device) const
{
    std::filesystem::create_directories(m_dir + "/dosdevices");
    std::string link = m_dir + "/dosdevices/com" + std::to_string(n);
    std::error_code ec;
    std::filesystem::remove(link, ec);
    std::filesystem::create_symlink(device, link);
}

void TestHome::WriteFile(const std::string& name, const std::string& text) const
{
    std::ofstream out(Path(name), std::ios::binary | std::ios::trunc);
    out << text;
}

std::string TestHome::ReadFile(const std::string& name) const
{
    std::ifstream in(Path(name), std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}
