// Whatever "Serial.ini" holds: the reader gives a value or the default, and a write keeps
// every other value and reads back.
#include "platform/Profile.h"
#include "tests/fuzz/FuzzSession.h"

namespace {

// The file name is passed bare to the profile calls, so the fuzzer's input and every read and
// write below go to the same file in the scratch home set up at initialization.
constexpr const char* kFile = "Serial.ini";
constexpr const char* kKeys[] = {"Id", "BaudRate", "DataBits", "StopBits", "Parity", "ParityCheck"};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    UseScratchHome("ini");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    WriteConfigFile(kFile, data, size);
    unsigned before[std::size(kKeys)];
    for (std::size_t i = 0; i < std::size(kKeys); ++i)
        before[i] = platform::GetPrivateProfileInt("COM", kKeys[i], -7, kFile);
    // When the platform refuses the write, this input has nothing to check, so the run ends
    // quietly.
    if (!platform::WritePrivateProfileString("COM", "BaudRate", "57600", kFile))
        return 0;
    if (platform::GetPrivateProfileInt("COM", "BaudRate", -7, kFile) != 57600)
        Broken("a written value does not read back");
    for (std::size_t i = 0; i < std::size(kKeys); ++i) {
        // BaudRate is skipped because it was just rewritten; every other key must give the same
        // value it gave before the write.
        if (kKeys[i] != std::string("BaudRate") && platform::GetPrivateProfileInt("COM", kKeys[i], -7, kFile) != before[i])
            Broken("a write changed another value");
    }
    return 0;
}
