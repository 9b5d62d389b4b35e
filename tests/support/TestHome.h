// A private config dir for one test ($VIZEDO_HOME), with COM numbers mapped to devices.
#pragma once

#include <string>

class TestHome {
public:
    TestHome();
    ~TestHome();
    TestHome(const TestHome&) = delete;
    TestHome& operator=(const TestHome&) = delete;

    const std::string& dir() const { return m_dir; }
    std::string Path(const std::string& name) const { return m_dir + "/" + name; }
    // dosdevices/comN -> device
    void MapCom(int n, const std::string& device) const;
    void WriteFile(const std::string& name, const std::string& text) const;
    std::string ReadFile(const std::string& name) const;

private:
    std::string m_dir;
    std::string m_previous;
    bool m_hadPrevious = false;
};
