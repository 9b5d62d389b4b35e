/*
 * Turns the options into the ports a run uses, with a target for each. With at most one port or
 * device named, SinglePort takes the options as they stand. Otherwise NamedPorts makes one entry
 * per --port number and per --device path, and FindTwice rejects a device reached twice or a name
 * used twice. GiveTargets then gives each upload its own file or folder. Device paths are compared
 * after weakly_canonical, so two links to one device count as the same device.
 */
#include "tools/vizedo-xfer/BenchPlan.h"

#include "app/UploadNaming.h"
#include "platform/ComPorts.h"
#include "protocol/Messages.h"

#include <cstring>
#include <filesystem>

namespace {

std::vector<XferPort> NamedPorts(const XferOptions& options)
{
    std::vector<XferPort> ports;
    // COM numbers come first, then the devices in the order given. Device `i` gets number
    // DEVICE_NUMBER_BASE + i and is named after its last path part: "/dev/ttyUSB0" gives
    // "ttyUSB0". When that part is empty, the whole path is used as the name.
    for (int n : options.ports)
        ports.push_back({n, "", "COM" + std::to_string(n), true, options.target});
    for (std::size_t i = 0; i < options.devices.size(); ++i) {
        const std::string& device = options.devices[i];
        const std::string name = std::filesystem::path(device).filename().string();
        ports.push_back({DEVICE_NUMBER_BASE + static_cast<int>(i), device,
                         name.empty() ? device : name, false, options.target});
    }
    return ports;
}

std::string Resolved(const std::string& path)
{
    std::error_code error;
    const std::filesystem::path resolved = std::filesystem::weakly_canonical(path, error);
    // When the path cannot be resolved, it is returned unchanged, so the comparison falls back to
    // the spelling as given.
    return error ? path : resolved.string();
}

// What the port leads to, links followed, so that two names of one device are seen as one.
std::string DeviceIdentity(const XferPort& port)
{
    return port.device.empty() ? ComPortDevice(port.number) : Resolved(port.device);
}

bool FindTwice(const std::vector<XferPort>& ports, std::string* error)
{
    for (std::size_t i = 0; i < ports.size(); ++i) {
        // Each pair is looked at once, with k before i. The device clash is checked before the
        // name clash, and the first clash found is the one reported.
        for (std::size_t k = 0; k < i; ++k) {
            const std::string device = DeviceIdentity(ports[i]);
            if (device == DeviceIdentity(ports[k])) {
                *error = ports[k].name + " and " + ports[i].name + " are the same device (" +
                         device + "): give each box its own port, once";
                return true;
            }
            if (ports[i].name == ports[k].name) {
                *error = "two devices are called " + ports[i].name +
                         ": their transfers could not be told apart; link them under names "
                         "of their own";
                return true;
            }
        }
    }
    return false;
}

// "dump.bin" for COM3 gives "dump-COM3.bin".
std::string PortFile(const std::string& target, const std::string& name)
{
    const std::string file = WithBinExtension(target);
    // The last four characters of the name, the extension, are kept after the port name.
    const std::size_t dot = file.size() - 4;
    return file.substr(0, dot) + "-" + name + file.substr(dot);
}

bool GiveTargets(const XferOptions& options, std::vector<XferPort>* ports, std::string* error)
{
    // Downloads keep the target given in the options.
    if (options.direction == XferDirection::Download)
        return true;
    for (XferPort& port : *ports) {
        if (options.protocol == PROTOCOL_XMODEM) {
            port.target = PortFile(options.target, port.name);
            continue;
        }
        port.target = JoinUploadPath(options.target, port.name);
        std::error_code failed;
        // Making folders that already exist is no error. A plain file with the folder's name gives
        // no error either, so is_directory catches that case.
        std::filesystem::create_directories(port.target, failed);
        if (failed || !std::filesystem::is_directory(port.target)) {
            *error = "cannot make the folder " + port.target + ": " +
                     (failed ? failed.message() : std::string("a file has that name"));
            return false;
        }
    }
    return true;
}

}  // namespace

std::string ComPortDevice(int number)
{
    return Resolved(platform::ComDevicePath(number));
}

XferPort SinglePort(const XferOptions& options)
{
    XferPort port;
    port.number = options.port.value_or(0);
    port.numbered = options.device.empty();   // by --port, or Serial.ini's COM number
    port.device = options.device;
    port.target = options.target;
    return port;
}

PlanOutcome PlanPorts(const XferOptions& options, std::vector<XferPort>* ports,
                      std::string* error)
{
    // When no port or device is named at all, the single port also comes from the options.
    if (options.ports.size() + options.devices.size() <= 1) {
        ports->assign(1, SinglePort(options));
        return PlanOutcome::Ready;
    }
    *ports = NamedPorts(options);
    if (FindTwice(*ports, error))
        return PlanOutcome::BadArguments;
    return GiveTargets(options, ports, error) ? PlanOutcome::Ready : PlanOutcome::BadFolder;
}
