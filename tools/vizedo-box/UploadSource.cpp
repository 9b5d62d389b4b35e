/*
 * Supplies the bytes for an upload in one of two ways. MakeSample generates the same noise for a
 * given size and writes that size into bytes 12..15. LoadUploadFile reads a whole regular file
 * into an UploadSource and names it after the part that follows the last slash.
 */
#include "tools/vizedo-box/UploadSource.h"

#include "platform/File.h"
#include "tools/vizedo-box/ImageLength.h"

#include <cerrno>
#include <cstring>
#include <filesystem>

namespace box {

std::vector<std::uint8_t> MakeSample(std::uint32_t size)
{
    std::vector<std::uint8_t> data(size);
    // The seed depends only on the size, so the same size always yields the same bytes.
    std::uint32_t state = 0x9E3779B9u ^ size;
    for (std::uint8_t& byte : data) {
        // xorshift32: cheap, repeatable noise
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        byte = static_cast<std::uint8_t>(state >> 24);
    }
    // Worked case: size 200 gets bytes 12..15 set to C8 00 00 00. A sample under 16 bytes stays
    // pure noise.
    if (size >= IMAGE_LENGTH_OFFSET + 4)
        PutLittleEndian32(data.data() + IMAGE_LENGTH_OFFSET, size);
    return data;
}

bool LoadUploadFile(const std::string& path, UploadSource* source, std::string* error)
{
    // Opening a FIFO or a device would wait for a writer, or never end.
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) {
        *error = path + " is not a readable regular file";
        return false;
    }
    platform::HFILE file = platform::OpenFileForRead(path.c_str());
    if (file == nullptr) {
        *error = "cannot read " + path + ": " + std::strerror(errno);
        return false;
    }
    // The buffer is sized to the file's size, and the read must fill it exactly; otherwise it
    // fails with "cannot read all of".
    source->data.resize(platform::GetFileSize(file));
    DWORD got = 0;
    const bool ok = platform::ReadFile(file, source->data.data(),
                                       static_cast<DWORD>(source->data.size()), &got) &&
                    got == source->data.size();
    platform::CloseFile(file);
    if (!ok) {
        *error = "cannot read all of " + path;
        return false;
    }
    const std::size_t slash = path.rfind('/');
    // With no slash the whole path is the name, and "a/b/dump.bin" is named "dump.bin".
    source->name = slash == std::string::npos ? path : path.substr(slash + 1);
    return true;
}

}  // namespace box
