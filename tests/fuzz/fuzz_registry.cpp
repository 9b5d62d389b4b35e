// Whatever "registry.reg" holds: a query gives a value that fits the buffer or fails, and a
// write keeps the other values and reads back byte for byte.
#include "platform/Registry.h"
#include "tests/fuzz/FuzzSession.h"

#include <cstring>

namespace {

constexpr const char* kKey = "HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Vizedo";
constexpr const char* kNames[] = {"Program_Comm_Mode", "Program_Comm_Protocol", "Program_Comm_SKIN"};

// One query's result: failed is RegQueryValue's return, with zero taken as success; size goes in
// as the buffer's capacity and comes back as the number of bytes filled.
struct Value {
    int failed;
    DWORD type;
    DWORD size;
    BYTE bytes[8];
};

Value Query(const char* name)
{
    Value v{};
    // The capacity of 8 must be set before the query, or the call would see a zero-sized buffer
    // and could not report a value that fits.
    v.size = sizeof v.bytes;
    v.failed = platform::RegQueryValue(kKey, name, &v.type, v.bytes, &v.size);
    if (!v.failed && v.size > sizeof v.bytes)
        Broken("a query says it filled more than the buffer");
    return v;
}

bool Same(const Value& a, const Value& b)
{
    // Two failed queries count as the same whatever their other fields hold; two successes must
    // agree on type, size and the first size bytes.
    return a.failed == b.failed &&
           (a.failed || (a.type == b.type && a.size == b.size && std::memcmp(a.bytes, b.bytes, a.size) == 0));
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    UseScratchHome("registry");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    WriteConfigFile("registry.reg", data, size);
    Value before[std::size(kNames)];
    for (std::size_t i = 0; i < std::size(kNames); ++i)
        before[i] = Query(kNames[i]);
    // The four bytes hold a zero in the middle and two high values and are stored under the string
    // type, so the read-back shows whether any byte is trimmed, stopped at or changed.
    const BYTE written[4] = {1, 0, 0x7F, 0xFF};
    if (platform::RegSetValue(kKey, kNames[2], platform::REG_SZ, written, sizeof written) != 0)
        return 0;
    const Value back = Query(kNames[2]);
    if (back.failed || back.type != platform::REG_SZ || back.size != sizeof written ||
        std::memcmp(back.bytes, written, sizeof written) != 0)
        Broken("a written value does not read back");
    // The bound i + 1 stops before the last name, kNames[2], which was just written; each of the
    // others must query as it did before the write.
    for (std::size_t i = 0; i + 1 < std::size(kNames); ++i) {
        if (!Same(Query(kNames[i]), before[i]))
            Broken("a write changed another value");
    }
    return 0;
}
