// The data field of a Y-Modem header, and a name as a box might announce it, on their way to
// a file in the chosen folder. Beyond what the sanitizers catch: no field overflows, and the
// file named is always an entry of the folder itself, with a plain, visible name.
#include "app/UploadNaming.h"
#include "protocol/HeaderFieldReader.h"
#include "protocol/TransferContext.h"
#include "protocol/UploadName.h"
#include "tests/fuzz/FuzzSession.h"

#include <cstring>
#include <filesystem>
#include <string>

namespace {

const std::string& Folder()
{
    static const std::string folder = [] {
        const std::string path = ScratchPath("header");
        std::filesystem::create_directories(path);
        return path;
    }();
    return folder;
}

void CheckTarget(const std::string& announced)
{
    const std::string target = ChooseUploadTarget(Folder(), announced);
    if (target.empty())
        return;
    const std::string prefix = Folder() + "/";
    if (target.compare(0, prefix.size(), prefix) != 0)
        Broken("the target lies outside the folder");
    const std::string entry = target.substr(prefix.size());
    if (entry.find('/') != std::string::npos || entry == "." || entry == "..")
        Broken("the target is not an entry of the folder");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    CHeaderFieldReader header;
    for (std::size_t i = 0; i < size && i < 1024; ++i)
        header.Take(data[i]);
    if (header.Valid() && (std::strlen(header.Name()) >= HEADER_NAME_FIELD ||
                           std::strlen(header.SizeText()) >= HEADER_SIZE_FIELD))
        Broken("a field holds more than it may");
    char safe[PATH_FIELD];
    MakeSafeUploadName(header.Name(), safe, sizeof safe);
    if (!IsPlainEntryName(safe, sizeof safe))
        Broken("the header's name is not made plain");
    // A name longer than any header, as a box with a bigger field could announce it.
    const std::string announced(reinterpret_cast<const char*>(data), strnlen(reinterpret_cast<const char*>(data), size));
    MakeSafeUploadName(announced.c_str(), safe, sizeof safe);
    if (!IsPlainEntryName(safe, sizeof safe))
        Broken("a long name is not made plain");
    CheckTarget(safe);
    CheckTarget(announced);
    return 0;
}
