// A private config dir for one test ($VIZEDO_HOME), with COM numbers mapped to devices, and
// a private folder for serial lock files beside it ($VIZEDO_LOCK_DIR), so that no test meets
// or leaves a lock in the system's folder.
#pragma once

#include <string>

class TestHome {
public:
    TestHome();
    ~TestHome();
    TestHome(const TestHome&) = delete;
    TestHome& operator=(const TestHome&) = delete;

    const std::string& dir() const { return m_dir; }
    std::string lockDir() const { return m_dir + "-locks"; }
    // The lock file that serial programs expect for a pty's slave /dev/pts/N: LCK..pts_N.
    std::string PtyLockFile(const std::string& slavePath) const;
    std::string Path(const std::string& name) const { return m_dir + "/" + name; }
    // dosdevices/comN -> device
    void MapCom(int n, const std::string& device) const;
    void WriteFile(const std::string& name, const std::string& text) const;
    // A folder made inside this one whose path has at least `length` characters.
    std::string DeepFolder(std::size_t length) const;
    std::string ReadFile(const std::string& name) const;

private:
    // An environment variable set for the life of the object, then restored.
    struct Override {
        const char* name;
        std::string previous;
        bool hadPrevious = false;
    };
    void Set(Override* o, const std::string& value);
    void Restore(const Override& o);

    std::string m_dir;
    Override m_home{"VIZEDO_HOME", "", false};
    Override m_locks{"VIZEDO_LOCK_DIR", "", false};
};

// The whole content of any file; empty when it cannot be read.
std::string ReadText(const std::string& path);
