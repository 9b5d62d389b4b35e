// vizedo-box: the set-top box's side of the transfers on a pty. See BoxUsage.cpp.
#include "platform/ComPorts.h"
#include "platform/StopSignals.h"
#include "tools/vizedo-box/BoxOptions.h"
#include "tools/vizedo-box/BoxServer.h"
#include "tools/vizedo-box/BoxStore.h"
#include "tools/vizedo-box/BoxUsage.h"
#include "tools/vizedo-box/PtyLine.h"
#include "tools/vizedo-box/PublishedLink.h"
#include "tools/vizedo-box/UploadSource.h"

#include <csignal>
#include <cstdio>

namespace {

enum BoxExit : int {
    EXIT_BOX_STOPPED = 0,
    EXIT_BOX_USAGE = 2,
    EXIT_BOX_LINE = 3,
    EXIT_BOX_FILES = 4,
};

int Complain(const std::string& message, int status)
{
    std::fprintf(stderr, "vizedo-box: %s\n", message.c_str());
    return status;
}

bool Prepare(const box::BoxOptions& options, box::UploadSource* source, std::string* error)
{
    if (!box::CBoxStore(options.store).Prepare(error))
        return false;
    if (options.sendFile.empty()) {
        source->name = box::SAMPLE_NAME;
        source->data = box::MakeSample(options.sampleSize);
        return true;
    }
    return box::LoadUploadFile(options.sendFile, source, error);
}

std::string LinkPath(const box::BoxOptions& options)
{
    return options.com != 0 ? platform::ComLinkPath(options.com) : options.link;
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
    // A launcher that stops reading our lines must not kill us before the link is removed.
    std::signal(SIGPIPE, SIG_IGN);
    CStopSignals signals;
    if (!signals.error().empty())
        return Complain(signals.error(), EXIT_BOX_LINE);
    box::UploadSource source;
    if (!Prepare(options, &source, &error))
        return Complain(error, EXIT_BOX_FILES);
    box::CPtyLine line([&signals] { return signals.Pending(); }, options.baud);
    if (!line.Open(&error))
        return Complain(error, EXIT_BOX_LINE);
    box::CPublishedLink link;
    const std::string published = LinkPath(options);
    if (!published.empty() && !link.Publish(published, line.slavePath(), &error))
        return Complain(error, EXIT_BOX_LINE);
    std::printf("ready %s\n", published.empty() ? line.slavePath().c_str() : published.c_str());
    std::fflush(stdout);
    box::CBoxServer(line, options, source, box::CBoxStore(options.store), stdout).Serve();
    return EXIT_BOX_STOPPED;
}
