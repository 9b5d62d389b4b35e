// vizedo-box: the set-top box's side of the transfers on a pty, or a bench of such boxes
// (--boxes N), each on its own pty and thread. See BoxUsage.cpp.
#include "platform/ComPorts.h"
#include "platform/StopSignals.h"
#include "tools/vizedo-box/BoxOptions.h"
#include "tools/vizedo-box/BoxServer.h"
#include "tools/vizedo-box/BoxStore.h"
#include "tools/vizedo-box/BoxUsage.h"
#include "tools/vizedo-box/PtyLine.h"
#include "tools/vizedo-box/PublishedLink.h"
#include "tools/vizedo-box/UploadSource.h"

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <thread>
#include <vector>

namespace {

enum BoxExit : int {
    EXIT_BOX_STOPPED = 0,
    EXIT_BOX_USAGE = 2,
    EXIT_BOX_LINE = 3,
    EXIT_BOX_FILES = 4,
};

constexpr auto STOP_LOOK = std::chrono::milliseconds(50);

int Complain(const std::string& message, int status)
{
    std::fprintf(stderr, "vizedo-box: %s\n", message.c_str());
    return status;
}

bool LoadSource(const box::BoxOptions& options, box::UploadSource* source, std::string* error)
{
    if (options.sendFile.empty()) {
        source->name = box::SAMPLE_NAME;
        source->data = box::MakeSample(options.sampleSize);
        return true;
    }
    return box::LoadUploadFile(options.sendFile, source, error);
}

// One box of the bench: its pty, the link the PC finds it by, its store and its name.
struct Box {
    Box(std::function<bool()> stopRequested, unsigned baud, std::string storeFolder)
        : line(std::move(stopRequested), baud), store(std::move(storeFolder))
    {
    }
    box::CPtyLine line;
    box::CPublishedLink link;
    box::CBoxStore store;
    std::string prefix;   // "com3: " in a bench, so that its report lines tell the boxes apart
};

// Where box `k` (from 0) is published: comN upwards, PATH1, PATH2 ... for a bench of links.
std::string LinkPath(const box::BoxOptions& options, int k)
{
    if (options.com != 0)
        return platform::ComLinkPath(options.com + k);
    if (options.link.empty() || options.boxes == 1)
        return options.link;
    return options.link + std::to_string(k + 1);
}

std::string BoxName(const std::string& published, int k)
{
    const std::string name = std::filesystem::path(published).filename().string();
    return name.empty() ? "box" + std::to_string(k + 1) : name;
}

int OpenBoxes(const box::BoxOptions& options, const std::atomic<bool>& stopping,
              std::vector<std::unique_ptr<Box>>* boxes)
{
    for (int k = 0; k < options.boxes; ++k) {
        const std::string published = LinkPath(options, k);
        const std::string name = BoxName(published, k);
        const bool bench = options.boxes > 1;
        auto stopRequested = [&stopping] { return stopping.load(); };
        auto made = std::make_unique<Box>(stopRequested, options.baud,
                                          bench && !options.store.empty()
                                              ? options.store + "/" + name
                                              : options.store);
        std::string error;
        if (!made->store.Prepare(&error))
            return Complain(error, EXIT_BOX_FILES);
        if (!made->line.Open(&error))
            return Complain(error, EXIT_BOX_LINE);
        if (!published.empty() && !made->link.Publish(published, made->line.slavePath(), &error))
            return Complain(error, EXIT_BOX_LINE);
        made->prefix = bench ? name + ": " : "";
        std::printf("ready %s\n", published.empty() ? made->line.slavePath().c_str()
                                                    : published.c_str());
        std::fflush(stdout);
        boxes->push_back(std::move(made));
    }
    return EXIT_BOX_STOPPED;
}

// Every box serves on its own thread; this one waits for the signal that stops them all.
void Serve(const box::BoxOptions& options, const box::UploadSource& source,
           std::vector<std::unique_ptr<Box>>& boxes, CStopSignals& signals,
           std::atomic<bool>& stopping)
{
    std::vector<std::thread> threads;
    for (auto& one : boxes) {
        Box& box = *one;
        threads.emplace_back([&options, &source, &box] {
            box::CBoxServer(box.line, options, source, box.store, stdout, box.prefix).Serve();
        });
    }
    while (!signals.Pending())
        std::this_thread::sleep_for(STOP_LOOK);
    stopping = true;
    for (std::thread& thread : threads)
        thread.join();
}

}  // namespace

int main(int argc, char** argv)
{
    box::BoxOptions options;
    std::string error;
    switch (box::ParseBoxArguments(argc, argv, &options, &error)) {
    case box::BoxParse::Help:
        std::fputs(box::g_boxUsage, stdout);
        return EXIT_BOX_STOPPED;
    case box::BoxParse::Error:
        std::fprintf(stderr, "vizedo-box: %s\nTry 'vizedo-box --help'.\n", error.c_str());
        return EXIT_BOX_USAGE;
    case box::BoxParse::Run:
        break;
    }
    // A launcher that stops reading our lines must not kill us before the links are removed.
    std::signal(SIGPIPE, SIG_IGN);
    CStopSignals signals;
    if (!signals.error().empty())
        return Complain(signals.error(), EXIT_BOX_LINE);
    box::UploadSource source;
    if (!LoadSource(options, &source, &error))
        return Complain(error, EXIT_BOX_FILES);
    std::atomic<bool> stopping{false};
    std::vector<std::unique_ptr<Box>> boxes;
    const int opened = OpenBoxes(options, stopping, &boxes);
    if (opened != EXIT_BOX_STOPPED)
        return opened;
    Serve(options, source, boxes, signals, stopping);
    return EXIT_BOX_STOPPED;
}
