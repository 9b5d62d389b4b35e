/*
 * Runs a program for a test with posix_spawn. Stdin and stdout go either to one given descriptor
 * or to /dev/null and a temporary capture file, and stderr goes to that descriptor or to a second
 * capture file. The environment is the test's own, with each listed NAME=value replacing any entry
 * of the same name. Exited polls without blocking and records the status once. Wait repeats it
 * every 20 ms and kills the child on timeout. The destructor kills a child not yet reaped and
 * deletes both capture files.
 */
#include "tests/xfer/ChildProcess.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace {

std::string TempPath(const char* tag)
{
    // mkstemp replaces the XXXXXX and creates the file empty. It is closed but left on disk for
    // the child to open.
    char tmpl[64];
    std::snprintf(tmpl, sizeof tmpl, "/tmp/vizedo-child-%s-XXXXXX", tag);
    int fd = mkstemp(tmpl);
    if (fd < 0) {
        ADD_FAILURE() << "mkstemp " << tmpl << ": " << std::strerror(errno);
        return {};
    }
    close(fd);
    return tmpl;
}

std::vector<std::string> Environment(const std::vector<std::string>& extra)
{
    std::vector<std::string> env;
    for (char** e = environ; *e != nullptr; ++e)
        env.emplace_back(*e);
    for (const std::string& add : extra) {
        // The name keeps its '=', so removing HOME= leaves HOMEDIR= alone, and the added entry
        // replaces any earlier one.
        std::string name = add.substr(0, add.find('=') + 1);
        std::erase_if(env, [&](const std::string& e) { return e.starts_with(name); });
        env.push_back(add);
    }
    return env;
}

// The pointers point into the strings' buffers, so the strings must outlive the result and stay
// unchanged. The trailing null ends the list, as exec requires.
std::vector<char*> Pointers(std::vector<std::string>& strings)
{
    std::vector<char*> out;
    for (std::string& s : strings)
        out.push_back(s.data());
    out.push_back(nullptr);
    return out;
}

}  // namespace

ChildProcess::ChildProcess(const ChildLaunch& launch)
    : m_outPath(TempPath("out")), m_errPath(TempPath("err"))
{
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (launch.io >= 0) {
        // One descriptor serves as both stdin and stdout, as a line would for a program run on it.
        posix_spawn_file_actions_adddup2(&actions, launch.io, 0);
        posix_spawn_file_actions_adddup2(&actions, launch.io, 1);
    } else {
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
        // There is no O_CREAT because TempPath has already created the file.
        posix_spawn_file_actions_addopen(&actions, 1, launch.captureStdout ? m_outPath.c_str() : "/dev/null",
                                         O_WRONLY | O_TRUNC, 0600);
    }
    if (launch.io >= 0 && launch.stderrToIo)
        posix_spawn_file_actions_adddup2(&actions, launch.io, 2);
    else
        posix_spawn_file_actions_addopen(&actions, 2, m_errPath.c_str(), O_WRONLY | O_TRUNC, 0600);
    if (!launch.workDir.empty())
        posix_spawn_file_actions_addchdir_np(&actions, launch.workDir.c_str());
    // Signals blocked by the test runner must not stay blocked in the child.
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    sigset_t none;
    sigemptyset(&none);
    posix_spawnattr_setsigmask(&attr, &none);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK);
    std::vector<std::string> args = launch.argv;
    std::vector<std::string> env = Environment(launch.env);
    std::vector<char*> argp = Pointers(args);
    std::vector<char*> envp = Pointers(env);
    // posix_spawn does not search PATH, so argv[0] must be a path to the program.
    int rc = posix_spawn(&m_pid, argp[0], &actions, &attr, argp.data(), envp.data());
    posix_spawnattr_destroy(&attr);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) {
        // rc is an error number returned directly, not errno.
        m_pid = -1;
        ADD_FAILURE() << "cannot start " << launch.argv[0] << ": " << rc;
    }
}

ChildProcess::~ChildProcess()
{
    // m_status < 0 means the child has not been reaped yet. After the kill, Wait reaps it within
    // 10 s.
    if (m_pid > 0 && m_status < 0) {
        kill(m_pid, SIGKILL);
        Wait(10);
    }
    unlink(m_outPath.c_str());
    unlink(m_errPath.c_str());
}

void ChildProcess::Signal(int sig) const
{
    if (m_pid > 0 && m_status < 0)
        kill(m_pid, sig);
}

bool ChildProcess::Exited()
{
    if (m_pid <= 0 || m_status >= 0)
        return true;
    int raw = 0;
    // wait4 returns 0 while the child still runs. Once the child has ended, it also fills m_usage.
    if (wait4(m_pid, &raw, WNOHANG, &m_usage) != m_pid)
        return false;
    // A killed program gets 128 plus the signal number, so SIGKILL (9) gives 137.
    m_status = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
    return true;
}

int ChildProcess::Wait(int seconds)
{
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (!Exited()) {
        if (std::chrono::steady_clock::now() > deadline) {
            ADD_FAILURE() << "child " << m_pid << " still running after " << seconds << " s";
            kill(m_pid, SIGKILL);
            int raw = 0;
            waitpid(m_pid, &raw, 0);
            // With both values set to -1, later calls to Exited, Signal and the destructor do
            // nothing to the process.
            m_status = -1;
            m_pid = -1;
            return -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return m_status;
}

std::string ChildProcess::Stdout() const { return ReadWholeFile(m_outPath); }
std::string ChildProcess::Stderr() const { return ReadWholeFile(m_errPath); }

std::string ReadWholeFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

void WriteWholeFile(const std::string& path, const std::string& data)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << data;
}
