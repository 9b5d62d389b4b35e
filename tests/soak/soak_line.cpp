// Robustness runs: many transfers in each direction through a noisy vizedo-line, against
// vizedo-box and against lrzsz, and lrzsz against itself on the same seeds for comparison.
// Every transfer must end in success with the file intact, or in a failure that says so (a
// failed Y-Modem upload leaving no file behind). Prints one summary; the exit status is 1
// when any transfer reported success for damaged data, hung or left a file. See ./test --soak.
#include "tests/line/TransferScenario.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace {

struct Settings {
    unsigned transfers = 200;
    unsigned jobs = 4;
    unsigned baud = 921600;
    // vizedo-xfer's clock against the box: its shortest wait for an answer, 10 s, then takes
    // 2.5 s, still well above the box's 1 s wait for the next byte of a block. Were the two
    // equal, the PC's repeat after a dropped byte could complete the box's short block, which
    // then passes its CRC-16 once in 65536 times, as it never could on a real line.
    unsigned clockSpeed = 4;
    unsigned seed = 1000;
    std::string flip = "1e-4";
    std::string drop = "1e-5";
    std::string insert = "1e-5";
    std::string pairing;      // empty: every pairing; else box, lrzsz or reference
    std::string transfer;     // empty: every transfer; else ymodem-download and so on
    unsigned first = 0;       // the index of the first transfer run
    bool verbose = false;     // list and keep failures too, not only faults
};

constexpr std::size_t kLargest = 1024 * 1024;

// Who plays the PC's end and the far end.
struct Pairing {
    const char* name;
    const char* option;
    PcTool pc;
    FarEnd far;
};

constexpr Pairing kPairings[] = {
    {"vizedo-xfer <-> vizedo-box", "box", PcTool::Vizedo, FarEnd::Box},
    {"vizedo-xfer <-> lrzsz", "lrzsz", PcTool::Vizedo, FarEnd::Lrzsz},
    {"lrzsz <-> lrzsz", "reference", PcTool::Lrzsz, FarEnd::Lrzsz},
};

// "ymodem-download" and so on.
std::string TransferOption(const Transfer& t)
{
    return std::string(t.protocol == Protocol::Xmodem ? "xmodem-" : "ymodem-") +
           (t.direction == Direction::Download ? "download" : "upload");
}

// An X-Modem image carries its length in bytes 12..15; a shorter file is no image, and its
// upload fails however clean the line.
constexpr std::size_t kSmallestImage = 16;

// The edges of the block rules first, then sizes spread evenly over the orders of magnitude.
std::size_t SizeOf(unsigned index, unsigned seed, Protocol protocol)
{
    static constexpr std::size_t kEdges[] = {0, 1, 127, 128, 129, 1023, 1024, 1025, kLargest};
    std::size_t size = 0;
    if (index < std::size(kEdges)) {
        size = kEdges[index];
    } else {
        std::mt19937 draw(seed * 7919 + index);
        const double exponent = std::uniform_real_distribution<double>(0, std::log2(double(kLargest)))(draw);
        size = static_cast<std::size_t>(std::exp2(exponent));
    }
    return protocol == Protocol::Xmodem ? std::max(size, kSmallestImage) : size;
}

struct Tally {
    unsigned completed = 0;
    unsigned failed = 0;
    unsigned wrongData = 0;
    unsigned hung = 0;
    unsigned leftovers = 0;
    unsigned broken = 0;     // a program would not start
    double seconds = 0;

    bool Faulty() const { return wrongData + hung + leftovers + broken > 0; }
};

class CSoak {
public:
    explicit CSoak(const Settings& settings) : m_settings(settings) {}

    // Runs every transfer of one pairing; true when none was faulty.
    bool RunPairing(const Pairing& pairing);

private:
    Scenario ScenarioFor(const Pairing& pairing, const Transfer& transfer, unsigned index) const;
    void Record(const Pairing& pairing, const Transfer& transfer, unsigned index,
                const Scenario& scenario, const Outcome& outcome, Tally* tally);
    void PrintRow(const Pairing& pairing, const Transfer& transfer, const Tally& tally) const;

    const Settings& m_settings;
    std::mutex m_lock;
};

Scenario CSoak::ScenarioFor(const Pairing& pairing, const Transfer& transfer, unsigned index) const
{
    const unsigned seed = m_settings.seed + index;
    Scenario s;
    s.direction = transfer.direction;
    s.protocol = transfer.protocol;
    s.pc = pairing.pc;
    s.far = pairing.far;
    s.size = SizeOf(index, m_settings.seed, transfer.protocol);
    s.fileSeed = seed;
    s.baud = m_settings.baud;
    // lrzsz keeps real time: a faster clock on our side alone would make the two ends' waits
    // meet, as they never do on a real line (our sender's ten seconds against rb's one).
    s.clockSpeed = pairing.far == FarEnd::Box ? m_settings.clockSpeed : 1;
    s.keepFailed = m_settings.verbose;
    s.lineArgs = {"--seed", std::to_string(seed), "--flip", m_settings.flip,
                  "--drop", m_settings.drop, "--insert", m_settings.insert};
    return s;
}

// Counts the outcome; a fault, if it is one (nullptr when not).
const char* Count(const Outcome& o, Tally* tally)
{
    if (!o.ran) {
        ++tally->broken;
        return "did not start";
    }
    if (o.hung) {
        ++tally->hung;
        return "HUNG";
    }
    ++(o.succeeded ? tally->completed : tally->failed);
    if (o.succeeded && !o.identical) {
        ++tally->wrongData;
        return "SUCCESS WITH WRONG DATA";
    }
    if (o.leftovers) {
        ++tally->leftovers;
        return "FAILED AND LEFT A FILE";
    }
    return nullptr;
}

void CSoak::Record(const Pairing& pairing, const Transfer& transfer, unsigned index,
                   const Scenario& scenario, const Outcome& o, Tally* tally)
{
    std::lock_guard hold(m_lock);
    tally->seconds += o.seconds;
    const char* fault = Count(o, tally);
    if (fault == nullptr && m_settings.verbose && !o.succeeded)
        fault = "failed";
    if (fault != nullptr)
        std::printf("  %s, %s, transfer %u (%zu bytes, seed %s): %s\n    %s\n", pairing.name,
                    TransferName(transfer.direction, transfer.protocol).c_str(), index,
                    scenario.size, scenario.lineArgs[1].c_str(), fault, o.detail.c_str());
}

void CSoak::PrintRow(const Pairing& pairing, const Transfer& transfer, const Tally& t) const
{
    const unsigned total = t.completed + t.failed + t.hung + t.broken;
    std::printf("%-17s %-27s %4u/%-4u %5.1f %%  %6u  %10u  %4u  %9u  %8.1f\n",
                TransferName(transfer.direction, transfer.protocol).c_str(), pairing.name,
                t.completed, total, total > 0 ? 100.0 * t.completed / total : 0.0, t.failed,
                t.wrongData, t.hung, t.leftovers, t.seconds / std::max(1u, total));
    std::fflush(stdout);
}

bool CSoak::RunPairing(const Pairing& pairing)
{
    bool clean = true;
    for (const Transfer& transfer : kTransfers) {
        if (!m_settings.transfer.empty() && m_settings.transfer != TransferOption(transfer))
            continue;
        Tally tally;
        std::atomic<unsigned> next{m_settings.first};
        const unsigned end = m_settings.first + m_settings.transfers;
        auto worker = [&] {
            for (unsigned i; (i = next++) < end;) {
                const Scenario s = ScenarioFor(pairing, transfer, i);
                Record(pairing, transfer, i, s, RunScenario(s), &tally);
            }
        };
        std::vector<std::thread> jobs;
        for (unsigned j = 0; j < m_settings.jobs; ++j)
            jobs.emplace_back(worker);
        for (std::thread& job : jobs)
            job.join();
        PrintRow(pairing, transfer, tally);
        clean = clean && !tally.Faulty();
    }
    return clean;
}

bool ParseSettings(int argc, char** argv, Settings* s)
{
    const struct {
        const char* name;
        unsigned* number;
        std::string* text;
    } options[] = {
        {"--transfers", &s->transfers, nullptr}, {"--jobs", &s->jobs, nullptr},
        {"--baud", &s->baud, nullptr},           {"--clock-speed", &s->clockSpeed, nullptr},
        {"--seed", &s->seed, nullptr},           {"--flip", nullptr, &s->flip},
        {"--drop", nullptr, &s->drop},           {"--insert", nullptr, &s->insert},
        {"--pairing", nullptr, &s->pairing},     {"--transfer", nullptr, &s->transfer},
        {"--first", &s->first, nullptr},
    };
    if (argc > 1 && std::strcmp(argv[argc - 1], "--verbose") == 0) {
        s->verbose = true;
        --argc;
    }
    for (int i = 1; i + 1 < argc; i += 2) {
        const auto* option = std::find_if(std::begin(options), std::end(options),
                                          [&](const auto& o) { return std::strcmp(o.name, argv[i]) == 0; });
        if (option == std::end(options))
            return false;
        if (option->number != nullptr)
            *option->number = static_cast<unsigned>(std::strtoul(argv[i + 1], nullptr, 10));
        else
            *option->text = argv[i + 1];
    }
    return argc % 2 == 1 && s->jobs > 0;
}

}  // namespace

int main(int argc, char** argv)
{
    Settings s;
    if (!ParseSettings(argc, argv, &s)) {
        std::fprintf(stderr, "usage: soak_line [--transfers N] [--first I] [--jobs N] [--baud B]\n"
                             "                 [--clock-speed N] [--seed N] [--flip P] [--drop P] [--insert P]\n"
                             "                 [--pairing box|lrzsz|reference]\n"
                             "                 [--transfer ymodem-download|ymodem-upload|xmodem-download|xmodem-upload]\n"
                             "Transfer I runs line seed N+I, so --first I --transfers 1 repeats one of them.\n");
        return 2;
    }
    std::printf("Soak: %u transfers per direction and pairing through vizedo-line at %u baud; per byte\n"
                "and direction: bit flips %s, drops %s, inserts %s; line seeds %u..%u (the same for\n"
                "every pairing); files of 0 (X-Modem 16) to %zu bytes; vizedo-xfer's clock %u times\n"
                "faster against vizedo-box, real time against lrzsz.\n"
                "Faults (success with wrong data, hangs, files left by a failed upload) are listed\n"
                "as they happen.\n\n",
                s.transfers, s.baud, s.flip.c_str(), s.drop.c_str(), s.insert.c_str(), s.seed + s.first,
                s.seed + s.first + s.transfers - 1, kLargest, s.clockSpeed);
    std::printf("%-17s %-27s %-17s %6s  %10s  %4s  %9s  %8s\n", "transfer", "pairing", "completed",
                "failed", "wrong data", "hung", "leftovers", "s/run");
    CSoak soak(s);
    bool clean = true;
    for (const Pairing& pairing : kPairings) {
        if (s.pairing.empty() || s.pairing == pairing.option)
            clean = soak.RunPairing(pairing) && clean;
    }
    std::printf("\n%s\n", clean ? "No transfer reported success with wrong data, hung, or left a file."
                                : "FAULTS: see the transfers listed above.");
    return clean ? 0 : 1;
}
