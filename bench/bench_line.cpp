// The transfers measured through vizedo-line, side by side with lrzsz on the same line and the
// same file in the same run; the processor time and heap allocations of vizedo-xfer; and the
// GUI thread's time per progress message. Prints one table. See ./bench.
#include "tests/line/TransferScenario.h"
#include "tests/xfer/ChildProcess.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/utsname.h>
#include <thread>
#include <vector>

namespace {

// Defaults that the command-line options can override; sizes are in bytes, and each bool switches
// a report section off when false.
struct Settings {
    std::size_t fastSize = 200000;     // at 115200 baud
    std::size_t slowSize = 20000;      // at 9600 baud
    std::size_t allocSmall = 100 * 1024;
    std::size_t allocLarge = 10 * 1024 * 1024;
    bool throughput = true;
    bool allocations = true;
    bool gui = true;
};

constexpr double kMiB = 1024.0 * 1024.0;

// The lrzsz program that stands where vizedo-xfer does.
const char* LrzszInPcRole(const Transfer& t)
{
    // Downloads use the other tool's sending command and uploads its receiving command, in the X-
    // or Y-Modem form.
    const bool x = t.protocol == Protocol::Xmodem;
    if (t.direction == Direction::Download)
        return x ? "sx -k" : "sb -k";
    return x ? "rx -c" : "rb";
}

std::string Rate(double bytes, double seconds, unsigned baud)
{
    // A time that is not positive prints "-" instead of dividing by zero.
    if (seconds <= 0)
        return "-";
    char text[64];
    // Prints bytes per second and the percentage of the baud/10 limit. For example, 20000 bytes in
    // 25 s at 9600 baud gives 800 B/s, which is 83.3 %.
    std::snprintf(text, sizeof text, "%8.0f (%5.1f %%)", bytes / seconds,
                  100.0 * bytes / seconds / (baud / 10.0));
    return text;
}

void PrintThroughputRow(unsigned baud, const Transfer& t, const char* tool, std::size_t size,
                        const Outcome& o)
{
    // The data-phase rate is printed only when the outcome recorded a data phase.
    const std::string data = o.dataPhase ? Rate(double(size), o.dataPhase->seconds, baud) : "-";
    // Processor seconds per MiB: 0.05 s for 200000 bytes gives about 0.262 s/MiB.
    const double cpuPerMiB = o.cpuSeconds / (double(size) / kMiB);
    // This is the share of one core over the whole run, or 0 when the run time is not positive.
    const double cpuShare = o.seconds > 0 ? 100.0 * o.cpuSeconds / o.seconds : 0;
    std::printf("%6u  %-17s %-12s %8zu  %-20s %-20s %8.3f  %6.2f %%  %s\n", baud,
                TransferName(t.direction, t.protocol).c_str(), tool, size, data.c_str(),
                Rate(double(size), o.seconds, baud).c_str(), cpuPerMiB, cpuShare,
                o.succeeded && o.identical ? "ok" : "FAILED");
    if (!(o.succeeded && o.identical))
        std::printf("        %s\n", o.detail.c_str());
    std::fflush(stdout);
}

void Throughput(unsigned baud, std::size_t size)
{
    // Each transfer runs twice with the same size and baud, first with this program and then with
    // the other tool on the PC side, so their rows sit next to each other.
    for (const Transfer& t : kTransfers) {
        for (PcTool tool : {PcTool::Vizedo, PcTool::Lrzsz}) {
            Scenario s;
            s.direction = t.direction;
            s.protocol = t.protocol;
            s.pc = tool;
            s.far = FarEnd::Lrzsz;
            s.size = size;
            s.baud = baud;
            const Outcome o = RunScenario(s);
            PrintThroughputRow(baud, t, tool == PcTool::Vizedo ? "vizedo-xfer" : LrzszInPcRole(t),
                               size, o);
        }
    }
}

// Heap allocations of the whole vizedo-xfer process for one transfer with vizedo-box over an
// unpaced line; -1 when the transfer failed.
long AllocationsOnce(const Transfer& t, std::size_t size, const std::string& countFile)
{
    Scenario s;
    s.direction = t.direction;
    s.protocol = t.protocol;
    s.far = FarEnd::Box;
    s.size = size;
    s.baud = 0;
    // The 10 ms pause after each X-Modem block would make 10 MiB take minutes.
    s.clockSpeed = 50;
    // The preloaded counter writes its total to countFile when the process exits.
    s.pcEnv = {std::string("LD_PRELOAD=") + ALLOC_COUNTER_PATH, "VIZEDO_ALLOC_COUNT=" + countFile};
    const Outcome o = RunScenario(s);
    if (!o.succeeded || !o.identical) {
        std::printf("        allocation run failed: %s\n", o.detail.c_str());
        return -1;
    }
    // A missing or empty count reads as 0, which the table then shows as DIFFER.
    return std::atol(ReadWholeFile(countFile).c_str());
}

// The fewest of three runs. A byte the box sends in the moment between the worker's end and
// the port's close reaches the restarted receive thread, whose first message makes its
// message queue: one allocation more, now and then, whatever the file's size.
long Allocations(const Transfer& t, std::size_t size, const std::string& countFile)
{
    long fewest = -1;
    for (int run = 0; run < 3; ++run) {
        const long count = AllocationsOnce(t, size, countFile);
        if (count < 0)
            return -1;
        // The first run sets fewest, and each later run can only lower it.
        fewest = fewest < 0 ? count : std::min(fewest, count);
    }
    return fewest;
}

void AllocationCounts(const Settings& settings)
{
    char folder[] = "/tmp/vizedo-alloc-XXXXXX";
    // If the temporary folder cannot be made, the whole allocation section is skipped without a
    // message.
    if (mkdtemp(folder) == nullptr)
        return;
    const std::string countFile = std::string(folder) + "/count";
    std::printf("\nHeap allocations of the whole vizedo-xfer process (with vizedo-box, unpaced line)\n");
    std::printf("%-17s %12s %12s\n", "transfer", std::to_string(settings.allocSmall).c_str(),
                std::to_string(settings.allocLarge).c_str());
    for (const Transfer& t : kTransfers) {
        const long small = Allocations(t, settings.allocSmall, countFile);
        const long large = Allocations(t, settings.allocLarge, countFile);
        std::printf("%-17s %12ld %12ld  %s\n", TransferName(t.direction, t.protocol).c_str(), small,
                    large, small == large && small > 0 ? "equal" : "DIFFER");
        std::fflush(stdout);
    }
    // All runs share one count file, so it and the folder are removed once at the end.
    std::remove(countFile.c_str());
    rmdir(folder);
}

// The GUI thread's time per progress message, from the window's own benchmark.
void GuiTimes()
{
    ChildLaunch launch;
    // Runs the window benchmark with only the two progress benchmarks selected and CSV output,
    // then parses its standard output.
    launch.argv = {BENCH_WINDOW_PATH,
                   "--benchmark_filter=BM_ProgressOnGuiThread|BM_ProgressRoundTripFromWorker",
                   "--benchmark_format=csv"};
    ChildProcess window(launch);
    window.Wait(600);
    std::printf("\nGUI thread per progress message (bench_window, offscreen)\n");
    std::istringstream csv(window.Stdout());
    // Each line is split on commas without handling quotes, and lines with fewer than four fields
    // are skipped. The name in field 0 keeps its leading quote, which is why the prefixes include
    // it. Fields 2 and 3 hold the real and processor times.
    for (std::string line; std::getline(csv, line);) {
        std::vector<std::string> fields;
        std::istringstream cells(line);
        for (std::string cell; std::getline(cells, cell, ',');)
            fields.push_back(cell);
        if (fields.size() < 4)
            continue;
        if (fields[0].starts_with("\"BM_ProgressOnGuiThread"))
            std::printf("  handler and repaint on the GUI thread   %8.1f us (processor %.1f us)\n",
                        std::atof(fields[2].c_str()), std::atof(fields[3].c_str()));
        else if (fields[0].starts_with("\"BM_ProgressRoundTripFromWorker"))
            std::printf("  a worker's message, sent and handled    %8.1f us\n", std::atof(fields[2].c_str()));
    }
}

void PrintThroughputTable(const Settings& settings)
{
    std::printf("\nThrough vizedo-line, 8N1, no noise; the limit is baud/10 bytes/s; lrzsz (with\n"
                "the test flush shim) on the far end; data phase: first byte of block 1 to the ACK\n"
                "of the last data block; whole: the PC program's run; CPU: its user+system time\n");
    std::printf("%6s  %-17s %-12s %8s  %-20s %-20s %8s  %8s\n", "baud", "transfer", "PC program",
                "bytes", "data phase B/s", "whole B/s", "CPU s/MiB", "CPU/core");
    // The fast line is measured first and the slow line second, each with its own file size.
    Throughput(115200, settings.fastSize);
    Throughput(9600, settings.slowSize);
}

std::string CpuModel()
{
    std::ifstream in("/proc/cpuinfo");
    for (std::string line; std::getline(in, line);) {
        if (line.starts_with("model name"))
            return line.substr(line.find(':') + 2);
    }
    return "unknown processor";
}

void PrintMachine()
{
    utsname name{};
    uname(&name);
    std::printf("Machine: %s, %u logical processors, Linux %s\n", CpuModel().c_str(),
                std::thread::hardware_concurrency(), name.release);
}

bool ParseSettings(int argc, char** argv, Settings* s)
{
    // Size options consume the next argument, while flag options take none and only switch their
    // section off.
    const struct {
        const char* name;
        std::size_t* size;
        bool* part;
    } options[] = {
        {"--size-115200", &s->fastSize, nullptr}, {"--size-9600", &s->slowSize, nullptr},
        {"--alloc-small", &s->allocSmall, nullptr}, {"--alloc-large", &s->allocLarge, nullptr},
        {"--no-throughput", nullptr, &s->throughput}, {"--no-allocations", nullptr, &s->allocations},
        {"--no-gui", nullptr, &s->gui},
    };
    for (int i = 1; i < argc; ++i) {
        const auto* option = std::find_if(std::begin(options), std::end(options),
                                          [&](const auto& o) { return std::strcmp(o.name, argv[i]) == 0; });
        // An unknown option, or a size option with no value after it, makes main print the usage
        // text and return 2.
        if (option == std::end(options) || (option->size != nullptr && i + 1 >= argc))
            return false;
        if (option->part != nullptr)
            *option->part = false;
        else
            *option->size = std::strtoull(argv[++i], nullptr, 10);
    }
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    Settings settings;
    if (!ParseSettings(argc, argv, &settings)) {
        std::fprintf(stderr, "usage: bench_line [--size-115200 B] [--size-9600 B] [--alloc-small B]\n"
                             "                  [--alloc-large B] [--no-throughput] [--no-allocations] [--no-gui]\n");
        return 2;
    }
    // The sections run in a fixed order: machine, throughput table, allocation counts, then GUI
    // times.
    PrintMachine();
    if (settings.throughput)
        PrintThroughputTable(settings);
    if (settings.allocations)
        AllocationCounts(settings);
    if (settings.gui)
        GuiTimes();
    return 0;
}
