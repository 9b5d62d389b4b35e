// A program run by a test: argv, a working folder, stdin/stdout tied to a descriptor (a pty
// master) or /dev/null, stderr and stdout captured. Killed by the destructor if still running.
#pragma once

#include <chrono>
#include <string>
#include <sys/resource.h>
#include <sys/types.h>
#include <thread>
#include <vector>

struct ChildLaunch {
    std::vector<std::string> argv;
    std::string workDir;              // empty: the test's own
    std::vector<std::string> env;     // NAME=value added to the test's environment
    int io = -1;                      // descriptor for stdin and stdout; -1 gives /dev/null
    bool captureStdout = true;        // when io is -1
    bool stderrToIo = false;          // with io: stderr goes there too, not to Stderr()
};

class ChildProcess {
public:
    explicit ChildProcess(const ChildLaunch& launch);
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    bool started() const { return m_pid > 0; }
    pid_t pid() const { return m_pid; }
    void Signal(int sig) const;
    // Exit status, 128 + signal for a killed program, or -1 when `seconds` passed first (the
    // program is then killed). A hang guard only: passing tests never come near it.
    int Wait(int seconds);
    bool Exited();   // without waiting
    std::string Stdout() const;
    std::string Stderr() const;
    // The processor time the program used, once it has ended (zero before).
    const rusage& Usage() const { return m_usage; }

private:
    pid_t m_pid = -1;
    int m_status = -1;
    rusage m_usage{};
    std::string m_outPath;
    std::string m_errPath;
};

// Repeats `done` every 20 ms until it holds, `child` has ended, or `seconds` have passed.
template <typename Done>
bool PollChild(ChildProcess& child, int seconds, Done done)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (std::chrono::steady_clock::now() < deadline) {
        if (done())
            return true;
        if (child.Exited())
            return done();
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return done();
}

// The whole file, or empty when it cannot be read.
std::string ReadWholeFile(const std::string& path);
void WriteWholeFile(const std::string& path, const std::string& data);
