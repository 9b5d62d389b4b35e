#include "serial/StartWaitNotice.h"

#include "platform/ComPorts.h"

std::string StartWaitNotice(int port, bool download, const std::string& file, const char* stop)
{
    const std::string what = download ? "to ask for " + file : "to start sending";
    return "Waiting for the box on COM" + std::to_string(port) + " (" +
           platform::ComDevicePath(port) + ") " + what + ": switch the box off and on; " + stop +
           " stops";
}
