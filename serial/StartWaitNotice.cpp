/*
 * The int overload names port n as "COM" plus n and looks up its device path; the string overload
 * joins name, device, the awaited step and the stop hint.
 */
#include "serial/StartWaitNotice.h"

#include "platform/ComPorts.h"

std::string StartWaitNotice(int port, bool download, const std::string& file, const char* stop)
{
    // Port 3 gives "COM3"; an empty device path leaves "()" in the text.
    return StartWaitNotice("COM" + std::to_string(port), platform::ComDevicePath(port), download,
                           file, stop);
}

std::string StartWaitNotice(const std::string& portName, const std::string& device, bool download,
                            const std::string& file, const char* stop)
{
    const std::string what = download ? "to ask for " + file : "to start sending";
    return "Waiting for the box on " + portName + " (" + device + ") " + what +
           ": switch the box off and on; " + stop + " stops";
}
