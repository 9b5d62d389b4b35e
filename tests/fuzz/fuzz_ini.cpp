// Whatever "Serial.ini" holds: the reader gives a value or the default, and a write keeps
// every other value and reads back.
#include "platform/Profile.h"
#include "tests/fuzz/FuzzSession.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace {

constexpr const char* kFile = "Serial.ini";
constexpr const char* kKeys[] = {"Id", "BaudRate", "DataBits", "StopBits", "Parity", "ParityCheck"};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    const std::string home = ScratchPath("ini");
    std::filesystem::create_directories(home);
    setenv("VIZEDO_HOME", home.c_str(), 1);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string path = std::string(std::getenv("VIZEDO_HOME")) + "/" + kFile;
    std::ofstream(path, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(data),
                                                                static_cast<std::streamsize>(size));
    unsigned before[std::size(kKeys)];
    for (std::size_t i = 0; i < std::size(kKeys); ++i)
        before[i] = platform::GetPrivateProfileInt("COM", kKeys[i], -7, kFile);
    if (!platform::WritePrivateProfileString("COM", "BaudRate", "57600", kFile))
        return 0;
    if (platform::GetPrivateProfileInt("COM", "BaudRate", -7, kFile) != 57600)
        Broken("a written value does not read back");
    for (std::size_t i = 0; i < std::size(kKeys); ++i) {
        if (kKeys[i] != std::string("BaudRate") && platform::GetPrivateProfileInt("COM", kKeys[i], -7, kFile) != before[i])
            Broken("a write changed another value");
    }
    return 0;
}
