// A bench of boxes measured: one vizedo-xfer run sends the same file by Y-Modem to 1, 4, 8 and
// 16 simulated boxes (one vizedo-box --boxes N), each behind its own vizedo-line at 115200
// baud. Prints, per bench size, each port's transfer time (from the run's --report) against
// the single port's, the processor time of the vizedo-xfer process per port, and its most
// threads. See bench/run.
#include "tests/xfer/ChildProcess.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr unsigned kBaud = 115200;
constexpr int kGuardSeconds = 600;

// Outcome of one bench size. ok is true only when vizedo-xfer exited 0 and the report has one
// successful line per port; detail is set only on failure.
struct BenchRun {
    bool ok = false;
    std::vector<double> seconds;   // per port, from the report
    double wall = 0;
    double cpu = 0;
    int threads = 0;
    std::string detail;
};

ChildLaunch Launch(std::vector<std::string> argv)
{
    ChildLaunch launch;
    launch.argv = std::move(argv);
    return launch;
}

// Reads the number after "name": in one JSON line; name.size() + 3 skips the two quotes and the
// colon. For {"status":0,"seconds":12.5}, Field(line, "seconds") reads 12.5. A missing key gives
// -1, so a line without a status never counts as a success.
double Field(const std::string& line, const std::string& name)
{
    const std::size_t at = line.find("\"" + name + "\":");
    return at == std::string::npos ? -1 : std::atof(line.c_str() + at + name.size() + 3);
}

// Takes the thread count from the Threads: line of /proc/<pid>/status, reading past its 8
// characters. Once the process is gone the file cannot be read, so this returns 0, which leaves a
// kept maximum unchanged.
int ThreadsOf(pid_t pid)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);) {
        if (line.starts_with("Threads:"))
            return std::atoi(line.c_str() + 8);
    }
    return 0;
}

// True once the child's output has at least `lines` newlines and contains "ready", as checked
// through PollChild with a limit of 30. For vizedo-box it waits for one line per box.
bool AwaitReady(ChildProcess& child, std::size_t lines)
{
    return PollChild(child, 30, [&] {
        const std::string out = child.Stdout();
        return static_cast<std::size_t>(std::count(out.begin(), out.end(), '\n')) >= lines &&
               out.find("ready") != std::string::npos;
    });
}

BenchRun RunBench(int ports, const std::string& dir, const std::string& image)
{
    BenchRun run;
    // Each size starts from an empty directory, so an earlier report or link cannot count in this
    // run.
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    ChildProcess boxes(Launch({VIZEDO_BOX_PATH, "--link", dir + "/box", "--boxes",
                               std::to_string(ports), "--store", dir + "/store"}));
    if (!AwaitReady(boxes, static_cast<std::size_t>(ports))) {
        run.detail = "vizedo-box: " + boxes.Stderr();
        return run;
    }
    std::vector<std::unique_ptr<ChildProcess>> lines;
    std::vector<std::string> xfer = {VIZEDO_XFER_PATH, "download", "--protocol", "ymodem",
                                     "--baud", std::to_string(kBaud), "--report",
                                     dir + "/r.jsonl"};
    for (int k = 1; k <= ports; ++k) {
        // With one box the link is dir/box itself; with several, the code expects dir/box1 to
        // dir/boxN, one per box.
        const std::string box = ports == 1 ? dir + "/box" : dir + "/box" + std::to_string(k);
        const std::string pc = dir + "/pc" + std::to_string(k);
        lines.push_back(std::make_unique<ChildProcess>(Launch(
            {VIZEDO_LINE_PATH, "--a", pc, "--b-device", box, "--baud", std::to_string(kBaud)})));
        if (!AwaitReady(*lines.back(), 1)) {
            run.detail = "vizedo-line: " + lines.back()->Stderr();
            return run;
        }
        // One --device per port, so a single vizedo-xfer process drives all of them.
        xfer.insert(xfer.end(), {"--device", pc});
    }
    xfer.push_back(image);
    const auto start = std::chrono::steady_clock::now();
    ChildProcess pc(Launch(xfer));
    // The predicate never reports done; it only samples the thread count at each poll while
    // vizedo-xfer runs, keeping the peak.
    PollChild(pc, kGuardSeconds, [&] {
        run.threads = std::max(run.threads, ThreadsOf(pc.pid()));
        return false;
    });
    const int status = pc.Wait(kGuardSeconds);
    run.wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const rusage& usage = pc.Usage();
    run.cpu = usage.ru_utime.tv_sec + usage.ru_utime.tv_usec / 1e6 + usage.ru_stime.tv_sec +
              usage.ru_stime.tv_usec / 1e6;
    std::istringstream report(ReadWholeFile(dir + "/r.jsonl"));
    for (std::string line; std::getline(report, line);) {
        // Only lines with status 0 add a port time, so a failed port leaves seconds short and
        // makes ok false below.
        if (Field(line, "status") == 0)
            run.seconds.push_back(Field(line, "seconds"));
    }
    run.ok = status == 0 && run.seconds.size() == static_cast<std::size_t>(ports);
    if (!run.ok)
        run.detail = "vizedo-xfer status " + std::to_string(status) + ": " + pc.Stdout();
    return run;
}

}  // namespace

int main(int argc, char** argv)
{
    std::size_t size = 100000;
    std::vector<int> sizes = {1, 4, 8, 16};
    if (argc > 1)
        size = std::strtoul(argv[1], nullptr, 10);
    const std::string dir = std::filesystem::temp_directory_path() / "vizedo-bench-ports";
    std::filesystem::create_directories(dir);
    const std::string image = dir + "/image.wcs";
    std::string data(size, '\0');
    for (std::size_t i = 0; i < size; ++i)
        data[i] = static_cast<char>((i * 2654435761u) >> 13);
    WriteWholeFile(image, data);

    std::printf("A bench of boxes: one vizedo-xfer, Y-Modem download of %zu bytes to each of N\n"
                "vizedo-box boxes, each behind its own vizedo-line at %u baud. Port time: the\n"
                "report's seconds (opening the port to the result); CPU: the vizedo-xfer\n"
                "process's user+system time over its run, per port.\n",
                size, kBaud);
    std::printf("%5s  %12s  %12s  %10s  %12s  %8s\n", "ports", "port s mean", "port s max",
                "vs 1 port", "CPU/port", "threads");
    double single = 0;
    for (int ports : sizes) {
        const BenchRun run = RunBench(ports, dir + "/run", image);
        if (!run.ok) {
            std::printf("%5d  FAILED %s\n", ports, run.detail.c_str());
            continue;
        }
        double mean = 0;
        for (double s : run.seconds)
            mean += s / run.seconds.size();
        const double worst = *std::max_element(run.seconds.begin(), run.seconds.end());
        if (ports == 1)
            single = mean;
        // CPU per port as a percent of the run's wall time: 2 s of CPU over a 20 s run with 4
        // ports gives 2.5%.
        const double cpuShare = 100.0 * run.cpu / run.wall / ports;
        // The "vs 1 port" column compares the slowest port with the one-port mean: 10.5 s against
        // 10.0 s prints +5.0%. If the one-port run failed, single stays 0 and 0.0 is printed.
        std::printf("%5d  %12.2f  %12.2f  %+9.1f%%  %10.3f %%  %8d\n", ports, mean, worst,
                    single > 0 ? 100.0 * (worst - single) / single : 0.0, cpuShare, run.threads);
        std::fflush(stdout);
    }
    std::filesystem::remove_all(dir);
    return 0;
}
