#include "dialogs/FirmwareHeader.h"

#include "platform/File.h"

namespace {

constexpr DWORD kHeaderBlock = 128;

std::uint16_t Le16(const unsigned char* bytes)
{
    return static_cast<std::uint16_t>(bytes[0] | bytes[1] << 8);
}

}  // namespace

bool ReadFirmwareHeader(const std::string& path, FirmwareHeader* header)
{
    platform::HFILE file = platform::OpenFileForRead(path.c_str());
    if (file == nullptr)
        return false;
    unsigned char block[kHeaderBlock] = {};
    DWORD read = 0;
    // A short read leaves zeros behind the bytes that came, as a short file does.
    platform::ReadFile(file, block, kHeaderBlock, &read);
    platform::CloseFile(file);
    header->mode = Le16(block);
    header->enforced = Le16(block + 2) == FIRMWARE_ENFORCED_MARKER;
    header->modelId = Le16(block + 4);
    header->version = Le16(block + 6);
    return true;
}
