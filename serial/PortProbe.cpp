/*
 * Fills g_bPortAvail for ports 0 to 9: 1 where the port has a device path and the probe answers,
 * else 0; then sets g_bPortsProbed.
 */
#include "serial/PortProbe.h"

#include "platform/ComPorts.h"
#include "platform/SerialDevice.h"

#include <string>

int g_bPortAvail[10] = {};
int g_bPortsProbed = 0;

int ProbePort(int n)
{
    const std::string path = platform::ComDevicePath(n);
    if (path.empty())
        return 0;
    return platform::ProbeSerialDevice(path) ? 1 : 0;
}

void ProbeAllPorts()
{
    for (int i = 0; i < 10; ++i)
        g_bPortAvail[i] = ProbePort(i);
    g_bPortsProbed = 1;
}
