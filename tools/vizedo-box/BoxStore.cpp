/*
 * Creates the store folder and writes received files into it. An empty folder name turns both
 * calls into no-ops that return true.
 */
#include "tools/vizedo-box/BoxStore.h"

#include "platform/File.h"

#include <filesystem>

namespace box {

bool CBoxStore::Prepare(std::string* error) const
{
    if (m_folder.empty())
        return true;
    std::error_code ec;
    std::filesystem::create_directories(m_folder, ec);
    // An existing folder passes. is_directory rejects a path that exists but is not a folder.
    if (!ec && std::filesystem::is_directory(m_folder, ec))
        return true;
    *error = "cannot use " + m_folder + " as the store folder" + (ec ? ": " + ec.message() : "");
    return false;
}

bool CBoxStore::Keep(const std::string& name, const std::vector<std::uint8_t>& data,
                     std::string* error) const
{
    if (m_folder.empty())
        return true;
    const std::string path = m_folder + "/" + name;
    // The bytes are copied into a string unchanged.
    if (platform::ReplaceFileAtomically(path, std::string(data.begin(), data.end())))
        return true;
    *error = "cannot write " + path;
    return false;
}

}  // namespace box
